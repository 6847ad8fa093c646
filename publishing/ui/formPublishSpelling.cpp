// The post editor's spelling of a whole post: the "Check spelling" command, the hidden memo it
// checks, the spelling dialog and the language box.
#include "publishing/ui/formPublish.h"

#include "core/Stringutils.h"
#include "htmldoc/zpLookupLists.h"
#include "htmledit/proofing/Spellers.h"
#include "htmledit/ui/SpellLanguageComboBox.h"
#include "htmledit/ui/SpellTextTarget.h"
#include "htmledit/ui/SpellerDialog2.h"
#include "htmledit/ui/zpHtmlEditWidget.h"
#include "platform/ui/Prompter.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <QRegularExpression>

#include <exception>

namespace {

// The post's HTML names letters outside ASCII by their references ("caf&eacute;"): they become the
// letters themselves, so that the words are whole for the engine. The references that stand for
// markup characters stay, and the checker passes them over.
QString lettersForReferences(const QString &html)
{
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6}|[A-Za-z][A-Za-z0-9]{0,31});"));
    QString out;
    out.reserve(html.size());
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = reference.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        char32_t code = 0;
        if (name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive))
            code = char32_t(name.mid(2).toUInt(nullptr, 16));
        else if (name.startsWith(QLatin1Char('#')))
            code = char32_t(name.mid(1).toUInt());
        else
            code = HtmlNamedCharacter(name);
        out += QStringView(html).mid(from, m.capturedStart() - from);
        const bool markup = code == U'&' || code == U'<' || code == U'>' || code == U'"' || code == U'\'';
        if (code < 32 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || markup)
            out += m.captured(0);
        else
            out += QString::fromUcs4(&code, 1);
        from = m.capturedEnd();
    }
    out += QStringView(html).mid(from);
    return out;
}

} // namespace

void TfrmPublish::buildSpelling()
{
    SpellChecker1 = std::make_unique<TSpellChecker>();
    TSpellChecker &checker = *SpellChecker1;
    checker.Language = 2057;
    checker.SpellerType = TSpellerType::sptISpell;
    checker.UserLanguage = TUserLanguage::ulEnglish;
    checker.Options = spoSuggestFromUserDict | spoIgnoreAllCaps | spoIgnoreMixedDigits | spoIgnoreRomanNumerals;
    checker.ShowFinishMessage = false;
    checker.Caption = SpellText(TSpellText::DialogCaption, checker.UserLanguage);
    // The memo holds the post's HTML: its tags, attributes and comments are not words.
    checker.HTMLSupport = true;
    // Every change made in the memo is made in the copy that goes back into the post, at the same
    // place (the memo's own text turns no-break spaces into spaces).
    checker.OnChangeText = [this](TSpellChecker *, int bufPos, int len, const QString &newWord) {
        if (bufPos >= 0 && bufPos + len <= m_spellHtml.size())
            m_spellHtml.replace(bufPos, len, newWord);
    };
    checker.OnFinished = [this](void *) { spellCheckFinished(); };

    memSpellCheck = new QPlainTextEdit(this);
    memSpellCheck->setObjectName(QStringLiteral("memSpellCheck"));
    memSpellCheck->hide();
    m_spellTarget = std::make_unique<TTextControlSpellTarget>(memSpellCheck);

    aSpellCheck = new QAction(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Check spelling"), this);
    aSpellCheck->setObjectName(QStringLiteral("aSpellCheck"));
    aSpellCheck->setShortcut(QKeySequence(Qt::Key_F7));
    aSpellCheck->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aSpellCheck);
    connect(aSpellCheck, &QAction::triggered, this, [this] { aSpellCheckExecute(); });

    // Beside the Preview and HTML tabs: the command and the language it checks in.
    pnlSpelling = new QWidget(pcEditor);
    pnlSpelling->setObjectName(QStringLiteral("pnlSpelling"));
    auto *row = new QHBoxLayout(pnlSpelling);
    row->setContentsMargins(0, 1, 2, 1);
    row->setSpacing(4);
    auto *tb = new QToolButton(pnlSpelling);
    tb->setObjectName(QStringLiteral("tbSpellCheck"));
    tb->setDefaultAction(aSpellCheck);
    tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tb->setAutoRaise(true);
    tb->setToolTip(QStringLiteral("Check the spelling of the post (F7)"));
    row->addWidget(tb);
    SpellLanguageComboBox1 = new TSpellLanguageComboBox(pnlSpelling);
    SpellLanguageComboBox1->setObjectName(QStringLiteral("SpellLanguageComboBox1"));
    SpellLanguageComboBox1->setToolTip(QStringLiteral("Language of the spelling check"));
    SpellLanguageComboBox1->setMinimumWidth(215);
    SpellLanguageComboBox1->SetSpellChecker(&checker);
    row->addWidget(SpellLanguageComboBox1);
    pcEditor->setCornerWidget(pnlSpelling, Qt::BottomRightCorner);

    pmnVisualEdit->addAction(aSpellCheck);
}

void TfrmPublish::aSpellCheckExecute()
{
    TSpellChecker &checker = *SpellChecker1;
    if (SpellerDialog && SpellerDialog->isVisible()) {
        SpellerDialog->raise();
        SpellerDialog->activateWindow();
        return;
    }
    if (pcEditor->currentWidget() == tabHTML)
        ShowPreviewTab(); // the source view's edits reach the editor first
    if (!checker.Available || SpellLanguageComboBox1->count() == 0) {
        plat::ShowWarning(QStringLiteral("No spelling dictionary is installed, so the spelling cannot be checked."));
        return;
    }
    if (checker.CustomDict.isEmpty() && !m_dataFolder.isEmpty())
        checker.CustomDict = m_dataFolder + QStringLiteral("custom.dic");
    const TAbstractSpeller *speller = checker.GetSpeller(checker.Language, checker.SpellerType);
    if (!speller || speller->Unavailable) {
        plat::ShowWarning(QStringLiteral("The dictionary \"%1\" could not be started, so the spelling cannot be checked.")
                              .arg(SpellLanguageComboBox1->currentText()));
        return;
    }
    QString html;
    try {
        html = editor->Edit().GetBodyHtml().trimmed();
    } catch (const std::exception &e) {
        plat::ShowError(QStringLiteral("The spelling could not be checked: ") + QString::fromUtf8(e.what()));
        return;
    }
    // One character per line break, as the memo counts them.
    html.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    html.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    html = lettersForReferences(html);
    m_spellHtml = html;
    m_spellStartHtml = html;
    memSpellCheck->setPlainText(html);
    if (!SpellerDialog) {
        SpellerDialog = new TSpellerDialog2(&checker, this);
        // The post waits while its copy is checked: edits made meanwhile would be overwritten when
        // the changes go back.
        SpellerDialog->setWindowModality(Qt::WindowModal);
    }
    try {
        checker.CheckMemo(m_spellTarget.get(), SpellerDialog);
    } catch (const std::exception &e) {
        SpellerDialog->hide();
        plat::ShowError(QStringLiteral("The spelling could not be checked: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmPublish::spellCheckFinished()
{
    if (m_spellHtml == m_spellStartHtml)
        return;
    const QString html = m_spellHtml;
    m_spellStartHtml = m_spellHtml;
    try {
        editor->Edit().LoadHtml(html, true, false);
    } catch (const std::exception &e) {
        plat::ShowError(QStringLiteral("The spelling changes could not be put into the post: ") +
                        QString::fromUtf8(e.what()));
    }
}
