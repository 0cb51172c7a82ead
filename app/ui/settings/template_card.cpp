/*
 * Builds a card with a heading, a description and a plain text editor whose height is fixed at
 * five text lines. The constructor sets the font and the event filter before the first
 * measurement, and the filter measures again when the editor's font or style changes. The text
 * lives in the editor alone; text() and setText() pass straight through to it.
 */
#include "settings/template_card.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "kit/app_theme.h"

namespace {
constexpr int kLines = 5;
// The field's padding and focus border in the style sheet, top and bottom each.
constexpr int kBoxPadding = 10;
} // namespace

TemplateCard::TemplateCard(const QString &title, const QString &description, QWidget *parent)
    : QFrame(parent)
{
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);
    column->setSpacing(AppMetrics::kSpaceS);

    auto *heading = new QLabel(title, this);
    AppTheme::applyTextStyle(heading, TextStyle::TitleMedium);
    column->addWidget(heading);
    auto *about = new QLabel(description, this);
    about->setWordWrap(true);
    AppTheme::applyTextStyle(about, TextStyle::BodySmall);
    column->addWidget(about);

    m_editor = new QPlainTextEdit(this);
    m_editor->setAccessibleName(title);
    m_editor->setFont(AppTheme::current().monospaceFont(TextStyle::BodyMedium));
    // Tab moves on to the next field, as everywhere else on the page.
    m_editor->setTabChangesFocus(true);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->installEventFilter(this);
    fitEditorHeight();
    column->addSpacing(AppMetrics::kSpaceXs);
    column->addWidget(m_editor);
}

bool TemplateCard::eventFilter(QObject *watched, QEvent *event)
{
    // A style sheet can change the font after construction, and the fixed height would then no
    // longer match five lines. The event is still passed on, so the editor handles it as usual.
    if (watched == m_editor && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitEditorHeight();
    return QFrame::eventFilter(watched, event);
}

void TemplateCard::fitEditorHeight()
{
    const QFontMetrics metrics(m_editor->font());
    // With a line spacing of 18 and a document margin of 4 this gives 5 * 18 + 2 * 4 + 2 * 10 =
    // 118 pixels.
    m_editor->setFixedHeight(kLines * metrics.lineSpacing() + 2 * int(m_editor->document()->documentMargin()) +
                             2 * kBoxPadding);
}

QString TemplateCard::text() const
{
    return m_editor->toPlainText();
}

void TemplateCard::setText(const QString &text)
{
    // setPlainText also clears the undo history, so undo can't bring back the replaced text.
    m_editor->setPlainText(text);
}
