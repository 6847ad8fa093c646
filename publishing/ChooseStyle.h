#pragma once
// Reading styles: families of three article-view styles of one look (overview, multi view,
// single view), one "style_*.xml" file each in the data folder's "styles/". TChooseStyle reads
// them; TqxFamilyStyles finds the family of a style file. The dialog that lets the user pick one
// is publishing/ui/formChooseStyleSheet.h.
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// What a reading style and a blog template share.
class TqxTemplate {
public:
    virtual ~TqxTemplate() = default;
    QString Author;
    QString DateCreated; // as the file has it
    QString Description;
    QString Thumbnail; // file name in "styles/thumbnails/"
    QString FilePath;  // the style sheet's full path
};

class TqxQuillboxStyle : public TqxTemplate {
public:
    QString HeadingFont; // family + " " + size
    QString BodyFont;
};
class TqxOverViewStyle : public TqxQuillboxStyle {};
class TqxMultiViewStyle : public TqxQuillboxStyle {};
class TqxSingleViewStyle : public TqxQuillboxStyle {};

// View kinds as callers pass them.
enum TStyleViewKind { svSingleView = 0, svOverview = 1, svMultiView = 2 };

class TqxFamilyStyle {
public:
    QString Name;
    TqxSingleViewStyle SingleView;
    TqxMultiViewStyle MultiView;
    TqxOverViewStyle Overview;
    const TqxQuillboxStyle &Style(int viewKind) const;
};

// The families in folder order (file names sorted), duplicates allowed; owns them.
class TqxFamilyStyles {
public:
    int Count() const { return int(m_families.size()); }
    TqxFamilyStyle *Item(int index) const { return m_families.at(size_t(index)).get(); }
    void Add(std::unique_ptr<TqxFamilyStyle> family) { m_families.push_back(std::move(family)); }
    // The first family one of whose styles has the file name of path (folders and letter case
    // ignored); the kind of that style in viewKind when asked. None when no family has it.
    TqxFamilyStyle *FindByStyleFile(const QString &path, int *viewKind = nullptr) const;

private:
    std::vector<std::unique_ptr<TqxFamilyStyle>> m_families;
};

class TChooseStyle {
public:
    // dataFolder ends in "/": the families of dataFolder + "styles/", every "*.xml" file (the
    // extension in any letter case) whose name begins with "style_" (lower case).
    static std::unique_ptr<TqxFamilyStyles> LoadFamilies(const QString &dataFolder);
    // A file that does not parse gives a family with an empty name and empty styles.
    static std::unique_ptr<TqxFamilyStyle> LoadFamily(const QString &path);
};
