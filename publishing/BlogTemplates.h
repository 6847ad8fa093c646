#pragma once
// Blog templates: the ".templ" files of the data folder's "publish/templates/". Each begins with a
// describing header (a line "<!--QUILLBOX" up to a line "-->", holding a small <style> document);
// the rest is the page template. Two kinds: static-site templates of FTP blogs ("blogger", or no
// type) and XSLT templates of hosted blogs ("xslt").
#include "publishing/ChooseStyle.h"

#include <QString>

#include <memory>
#include <vector>

class TqxBlogTemplate : public TqxTemplate {
public:
    QString Name;
    bool Xslt = false; // true: a hosted blog's XSLT template
    QString FileName() const; // the file's name in the templates folder
};

class TqxTemplateUtil {
public:
    QString TemplatesFolder; // ends with "/"

    // The templates of one kind in folder (ends with "/"), in the order of the file names.
    std::vector<std::unique_ptr<TqxBlogTemplate>> GetTemplates(const QString &folder, bool xslt);
    // None when the file is missing, has no header or its header is no well-formed XML.
    static std::unique_ptr<TqxBlogTemplate> LoadTemplate(const QString &fileName);
    static bool IsXsltType(const QString &type);
};
