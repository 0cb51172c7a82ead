/*
 * Offers the photo choices as buttons and turns a click into a dialog result. open puts the
 * content in a BottomSheet, chosen goes straight to QDialog::done, and the finished handler passes
 * the code to the caller's callback. The answer comes through that callback, not through open's
 * return value.
 */
#include "members/photo_sheet.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/bottom_sheet.h"

PhotoSheet::PhotoSheet(bool hasPhoto, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceS);

    auto *heading = new QLabel(QStringLiteral("Choose Photo"), this);
    AppTheme::applyTextStyle(heading, TextStyle::TitleLarge);
    column->addWidget(heading);
    column->addSpacing(AppMetrics::kSpaceXs);

    const auto choice = [this, column](const QString &text, const QString &icon, const QColor &ink,
                                       const QString &variant, Choice code) {
        auto *button = new QPushButton(AppIcons::icon(icon, ink), text, this);
        AppTheme::setStyleProperty(button, "variant", variant);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, code] { emit chosen(code); });
        column->addWidget(button);
        return button;
    };
    m_camera = choice(QStringLiteral("Take a photo"), QStringLiteral("photo_camera"), AppColors::textPrimary(),
                      QStringLiteral("tonal"), Camera);
    m_gallery = choice(QStringLiteral("Choose from gallery"), QStringLiteral("photo_library"), AppColors::textPrimary(),
                       QStringLiteral("tonal"), Gallery);
    if (hasPhoto) {
        m_remove = choice(QStringLiteral("Remove photo"), QStringLiteral("delete"), AppColors::error(),
                          QStringLiteral("dangerOutlined"), Remove);
    }
    // Focus set on this widget lands on the first button, which open relies on.
    setFocusProxy(m_camera);
}

QPushButton *PhotoSheet::button(Choice choice) const
{
    switch (choice) {
    case Camera:
        return m_camera;
    case Gallery:
        return m_gallery;
    // Null when the sheet was made with hasPhoto false, so callers must check it.
    case Remove:
        return m_remove;
    }
    return nullptr;
}

BottomSheet *PhotoSheet::open(QWidget *from, bool hasPhoto, std::function<void(Choice)> onChoice)
{
    auto *sheet = new BottomSheet(from);
    sheet->setObjectName(QStringLiteral("photoSheet"));
    // The sheet deletes itself on closing, so the pointer open returns must not be used after
    // that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *content = new PhotoSheet(hasPhoto);
    sheet->setContent(content);
    connect(content, &PhotoSheet::chosen, sheet, &QDialog::done);
    const QPointer<QWidget> opener(from);
    // A rejected dialog finishes with 0, below Camera = 1, so the range test drops it, while
    // Gallery finishes with 2 and passes. The callback is moved into the handler because open
    // returns before a choice is made.
    connect(sheet, &QDialog::finished, sheet, [opener, onChoice = std::move(onChoice)](int result) {
        // Nothing to do once the form has gone.
        if (opener && onChoice && result >= Camera && result <= Remove)
            onChoice(static_cast<Choice>(result));
    });
    sheet->open();
    content->setFocus(Qt::TabFocusReason);
    return sheet;
}
