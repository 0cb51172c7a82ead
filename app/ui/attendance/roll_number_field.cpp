/*
 * Takes one line of typed or scanned text and hands it on unparsed when Enter is pressed. Turning
 * text into a roll number is a separate static step, so the slot behind submitted decides when to
 * parse.
 */
#include "attendance/roll_number_field.h"

#include <QAction>

#include "kit/app_icons.h"
#include "kit/app_theme.h"

RollNumberField::RollNumberField(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("rollNumberField"));
    setPlaceholderText(QStringLiteral("Roll no."));
    setAccessibleName(QStringLiteral("Roll no."));
    setToolTip(QStringLiteral("Check a member in or out: type or scan the roll number, then Enter"));
    // A scanner reads a card in one go; nothing longer than a roll label belongs here.
    setMaxLength(64);
    QAction *badge = addAction(AppIcons::icon(QStringLiteral("badge"), AppColors::textMuted()), LeadingPosition);
    badge->setText(QStringLiteral("Roll no."));
    // The text is copied before clear() and the field emptied before the signal, so text a slot
    // puts in the field is not wiped.
    connect(this, &QLineEdit::returnPressed, this, [this] {
        const QString typed = text();
        clear();
        if (!typed.isEmpty())
            emit submitted(typed);
    });
}

std::optional<int> RollNumberField::parse(const QString &text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits = digits.mid(1).trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    // toInt alone would accept a sign such as "+7", so each character must be an ASCII digit
    // first.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int roll = digits.toInt(&ok);
    if (!ok || roll < 1)
        return std::nullopt;
    return roll;
}
