#pragma once
// Blog templates: the ".templ" files of the data folder's "publish/templates/". Each begins with a
// describing header, a line "<!--QUILLBOX" up to a line "-->", whose lines (tabs removed, joined)
// form a small XML document:
//   <style><type>xslt|blogger</type><name/><description/><author/><datecreated/><thumbnail/></style>
// "xslt" marks a hosted-blog template (uploaded to the service); anything else, or no type, a
// static-site template for FTP blogs. The rest of the file is the template itself.
//
// TqxTemplateUtil lists the templates of one kind (the blogs dialog's and the set-up wizard's
// template boxes); the template editor saves only into the templates folder (IsSafeTemplatePath).
#include "publishing/ChooseStyle.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TqxBlogTemplate : public TqxTemplate {
public:
    QString Name;
    bool Kind = false; // true: an XSLT (hosted-blog) template
};

class TqxTemplateUtil {
public:
    struct TEntry {
        QString Name;
        std::unique_ptr<TqxBlogTemplate> Template;
    };

    // Every "*.templ" file of folder (ends in "/") with a header whose kind is the one asked for,
    // in file-name order; two templates of one name are both listed. Keeps folder as Folder.
    std::vector<TEntry> GetTemplates(const QString &folder, bool xslt);
    // None when the file does not exist, has no header or its header is not well-formed XML.
    // Thumbnail = the file's folder + "thumbnails/" + the thumbnail's file name (a full path); FilePath = the
    // file's path.
    static std::unique_ptr<TqxBlogTemplate> LoadTemplate(const QString &fileName);
    static bool IsXsltType(const QString &text);
    // The header's XML text of a template's content, or "" when it has none: the lines after the
    // first line that reads "<!--QUILLBOX" (any case) up to the next line that reads exactly "-->",
    // tabs removed, joined without separators.
    static QString HeaderText(const QString &content);
    // True when path names a file directly in folder whose name is a plain file name ending in
    // ".templ" (letters, digits, blank, "_", "-", "."; no leading dot), and that is no link: the
    // only files the template editor writes.
    static bool IsSafeTemplatePath(const QString &folder, const QString &path);

    QString Folder; // ends in "/"
};

// The details the template boxes show beside a template, as rich text with every value escaped:
// "Author: ", the name in bold, "Created: ", the description.
QString TemplateDetailsHtml(const TqxBlogTemplate &shown);

// The text of an RTF document without its mark-up: paragraphs and line breaks as line feeds, tabs
// as tabs, "\'hh" and "\uN" as their characters; font, colour and style tables, pictures and other
// hidden groups dropped. Text that does not begin with "{\rtf" comes back as it is (UTF-8).
QString RtfPlainText(const QByteArray &rtf);
