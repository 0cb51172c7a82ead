#pragma once

#include <QLineEdit>

#include <optional>

// The check-in field: a roll number typed, or scanned from a member's card
// (a USB barcode or QR reader types the digits and Enter). Enter hands the
// text over and empties the field, which keeps the focus for the next scan.
class RollNumberField final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RollNumberField)

public:
    explicit RollNumberField(QWidget *parent = nullptr);

    // "7", "0007" and the printed label "#0007" give 7. Anything else gives
    // nothing: letters, blanks alone, a sign, 0, a number too large.
    static std::optional<int> parse(const QString &text);

signals:
    // Enter with something typed: the text as it was typed.
    void submitted(const QString &text);
};
