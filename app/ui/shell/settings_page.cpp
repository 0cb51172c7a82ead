/*
 * Gives settings screens a scrolling, width-limited column in place of a bare body, and a common
 * way to save. The platform's save key calls save(), and finishSave() reports success and closes
 * the page unless it is embedded.
 */
#include "shell/settings_page.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "kit/message_bar.h"
#include "shell/page_stack.h"
#include "shell/screen_title_bar.h"

namespace {
ScreenScaffold::Options pageOptions(bool centredTitle)
{
    ScreenScaffold::Options options;
    options.settingsButton = false;
    options.refreshButton = false;
    options.centreTitleWhenNarrow = centredTitle;
    return options;
}
} // namespace

SettingsPage::SettingsPage(const QString &title, bool embedded, int maxColumnWidth, QWidget *parent, bool centredTitle)
    : ScreenScaffold(title, pageOptions(centredTitle), parent)
    , m_embedded(embedded)
{
    // An embedded page shows no title bar, and so no back button either.
    titleBar()->setVisible(!embedded);

    m_scroll = new QScrollArea(body());
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *canvas = new QWidget(m_scroll);
    auto *outer = new QVBoxLayout(canvas);
    outer->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceXl, AppMetrics::kSpaceXl, AppMetrics::kSpaceXxl);
    auto *row = new QHBoxLayout;
    auto *columnBox = new QWidget(canvas);
    columnBox->setMaximumWidth(maxColumnWidth);
    m_column = new QVBoxLayout(columnBox);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(AppMetrics::kSpaceL);
    row->addStretch(1);
    // A stretch of 1000 against 1 gives the column nearly all the width until it reaches its
    // maximum; the two sides then share the rest equally. With 1000 pixels and a maximum of 600,
    // each side gets 200.
    row->addWidget(columnBox, 1000);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    m_scroll->setWidget(canvas);
    bodyLayout()->addWidget(m_scroll, 1);

    auto *saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, &SettingsPage::save);
}

void SettingsPage::addSectionLabel(const QString &text)
{
    auto *label = new QLabel(text, m_column->parentWidget());
    AppTheme::applyTextStyle(label, TextStyle::LabelSmall);
    m_column->addWidget(label);
}

void SettingsPage::showLoadError(const QString &message)
{
    // Waits for the next turn of the event loop, so an error found while the page is still being
    // built appears afterwards. With this as context, the call is dropped if the page is deleted
    // first.
    QTimer::singleShot(0, this, [this, message] { MessageBar::showError(this, message); });
}

void SettingsPage::finishSave(const QString &message)
{
    MessageBar::showSuccess(this, message);
    // Emitted before closing, so listeners hear of the save before the opener's onClosed runs. An
    // embedded page stays open.
    emit saved();
    if (m_embedded)
        return;
    if (PageStack *stack = PageStack::of(this))
        stack->close(this);
}
