#include "kit/search_field.h"

#include <QAction>
#include <QShortcut>

#include "kit/app_icons.h"
#include "kit/app_theme.h"

SearchField::SearchField(QWidget *parent)
    : QLineEdit(parent)
{
    m_searchAction =
        addAction(AppIcons::icon(QStringLiteral("search"), AppColors::textMuted()), QLineEdit::LeadingPosition);
    m_searchAction->setText(QStringLiteral("Search"));
    m_searchAction->setToolTip(QStringLiteral("Search (Ctrl+F)"));
    connect(m_searchAction, &QAction::triggered, this, &SearchField::focusAndSelect);

    // Our own action rather than setClearButtonEnabled: the theme's icon, a
    // tooltip, and no fade-in, so it is there or not at once.
    m_clearAction =
        addAction(AppIcons::icon(QStringLiteral("close"), AppColors::textMuted()), QLineEdit::TrailingPosition);
    m_clearAction->setText(QStringLiteral("Clear search"));
    m_clearAction->setToolTip(QStringLiteral("Clear search"));
    m_clearAction->setVisible(false);
    connect(m_clearAction, &QAction::triggered, this, [this] {
        clear();
        emit cleared();
    });
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_clearAction->setVisible(!text.isEmpty()); });

    // A window shortcut on the box itself: it only counts while the box is
    // shown, so the screen on top owns Ctrl+F.
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, &SearchField::focusAndSelect);
}

void SearchField::focusAndSelect()
{
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}
