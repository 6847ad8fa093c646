#pragma once
// The button file of a skin ("skin.xml" in the skin folder): for every tool button of the main
// tool bar, whether it is shown and at which place. The customisation dialog edits it; the tool
// bar reads it when a skin is applied.
#include "platform/xml/XmlDocument.h"

#include <QString>

#include <memory>
#include <vector>

// One button's setting.
struct TQuillboxToolButton {
    int Position = 0;
    int Id = 0;
    bool Visible = false;
    QString Title;
};

// The settings of one file in list order. Owns its entries.
class TQuillboxToolBar {
public:
    void AddButton(std::unique_ptr<TQuillboxToolButton> button);
    void Clear() { FButtons.clear(); }
    TQuillboxToolButton *GetButton(int index) const { return FButtons.at(size_t(index)).get(); }
    int Count() const { return int(FButtons.size()); }
    // Ascending by position; equal positions keep their file order.
    void SortByPosition();

private:
    std::vector<std::unique_ptr<TQuillboxToolButton>> FButtons;
};

class TclsCustomizeToolbars {
public:
    static const QString FileName; // "skin.xml"
    static constexpr int MaxButtonId = 100;

    // The skin folder, with or without a trailing "/".
    QString SkinFolder;

    // Reads the file; ids 1..100 are looked up, the list is sorted by position and returned (the
    // object keeps owning it). A missing or unreadable file gives an empty list.
    TQuillboxToolBar &LoadButtons();
    // Replaces the file by the list in list order, positions 1, 2, 3 ... Raises plat::EXmlError
    // when the file cannot be written.
    void SaveButtons();
    // The stored place and visibility of a button; position 0 and hidden when the file lacks it.
    // Loads the file first when nothing was loaded yet.
    void GetButtonSetting(int id, int &position, bool &visible);

    TQuillboxToolBar &Buttons() { return FButtons; }

private:
    QString filePath() const;
    void ensureLoaded();

    std::unique_ptr<plat::XmlDocument> FDocument;
    TQuillboxToolBar FButtons;
};
