/*
 * Keeps a skin's button settings in two forms: the parsed document, cached for single lookups, and
 * an editable list. LoadButtons drops the cache, reads the file again and fills the list;
 * SaveButtons writes a new file from the list and drops the cache. Changing SkinFolder does not
 * drop it, so GetButtonSetting keeps answering from the earlier document until one of those two
 * runs.
 */
#include "mainwindow/CustomizeToolbars.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>

const QString TclsCustomizeToolbars::FileName = QStringLiteral("skin.xml");

namespace {

// A position that is not a whole number would stop the whole tool bar from loading; such a button
// goes to the end of the row instead.
int ReadPosition(const QString &text)
{
    bool ok = false;
    // Empty text and numbers too large for an int fail here too, so "2.5" and "99999999999" both
    // give INT_MAX, while " 3 " gives 3.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : INT_MAX;
}

// Any text other than "true", in whatever case, means hidden, "1" included.
bool ReadVisible(const QString &text) { return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

plat::XmlNode FindButton(const plat::XmlDocument &document, int id)
{
    return document.selectSingleNode(QStringLiteral("skin/button[@id=%1]").arg(id));
}

} // namespace

void TQuillboxToolBar::AddButton(std::unique_ptr<TQuillboxToolButton> button)
{
    FButtons.push_back(std::move(button));
}

void TQuillboxToolBar::SortByPosition()
{
    // Stability matters for ties: LoadButtons adds by ascending id, so buttons sharing a position,
    // such as several at INT_MAX, stay in id order.
    std::stable_sort(FButtons.begin(), FButtons.end(),
                     [](const auto &a, const auto &b) { return a->Position < b->Position; });
}

QString TclsCustomizeToolbars::filePath() const
{
    // An empty folder gives the bare file name, which is relative to the current folder.
    QString folder = SkinFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + FileName;
}

void TclsCustomizeToolbars::ensureLoaded()
{
    if (FDocument)
        return;
    // The document is created even without a file, so callers may dereference FDocument after this
    // call, and a missing file is not looked for again on each lookup.
    FDocument = std::make_unique<plat::XmlDocument>();
    if (QFile::exists(filePath()))
        FDocument->load(filePath()); // a parse error leaves the document empty
}

TQuillboxToolBar &TclsCustomizeToolbars::LoadButtons()
{
    FDocument.reset();
    // Destroys the entries, so pointers taken from GetButton before this call are no longer valid.
    FButtons.Clear();
    ensureLoaded();
    if (FDocument->documentElement().isNull())
        return FButtons;
    for (int id = 1; id <= MaxButtonId; ++id) {
        const plat::XmlNode node = FindButton(*FDocument, id);
        if (node.isNull())
            continue;
        auto button = std::make_unique<TQuillboxToolButton>();
        button->Id = id;
        button->Position = ReadPosition(node.getAttribute(QStringLiteral("position")));
        button->Visible = ReadVisible(node.getAttribute(QStringLiteral("visible")));
        button->Title = node.getAttribute(QStringLiteral("title"));
        FButtons.AddButton(std::move(button));
    }
    FButtons.SortByPosition();
    return FButtons;
}

void TclsCustomizeToolbars::SaveButtons()
{
    // Built from the list alone: elements of the old file that never reached the list, such as ids
    // above 100, are not carried over.
    plat::XmlDocument document;
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    plat::XmlNode root = document.appendChild(document.createElement(QStringLiteral("skin")));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("black"));
    for (int i = 0; i < FButtons.Count(); ++i) {
        const TQuillboxToolButton *button = FButtons.GetButton(i);
        plat::XmlNode element = root.appendChild(document.createElement(QStringLiteral("button")));
        element.setAttribute(QStringLiteral("title"), button->Title);
        // The list index decides, not the Position field, which stays unchanged in memory:
        // positions 3, 3, 9 are written as 1, 2, 3.
        element.setAttribute(QStringLiteral("position"), QString::number(i + 1));
        element.setAttribute(QStringLiteral("id"), QString::number(button->Id));
        element.setAttribute(QStringLiteral("visible"), button->Visible ? QStringLiteral("true") : QStringLiteral("false"));
    }
    if (!SkinFolder.isEmpty())
        QDir().mkpath(SkinFolder);
    document.save(filePath());
    FDocument.reset(); // the next lookup reads what was written
}

void TclsCustomizeToolbars::GetButtonSetting(int id, int &position, bool &visible)
{
    // Set first so that both early returns leave a defined answer. A button that is found but has
    // no readable position answers INT_MAX instead of 0.
    position = 0;
    visible = false;
    ensureLoaded();
    if (FDocument->documentElement().isNull())
        return;
    const plat::XmlNode node = FindButton(*FDocument, id);
    if (node.isNull())
        return;
    position = ReadPosition(node.getAttribute(QStringLiteral("position")));
    visible = ReadVisible(node.getAttribute(QStringLiteral("visible")));
}
