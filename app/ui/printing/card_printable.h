#pragma once

#include <QList>

#include "printing/card_data.h"
#include "printing/printable.h"

// Member cards at the bank-card size, 85.6 x 54 mm.
namespace CardPrint {

inline constexpr double kWidthMm = 85.6;
inline constexpr double kHeightMm = 54.0;
// A4 sheets: two columns of five, edge to edge, centred, with crop marks
// in the margins on every cutting line.
inline constexpr int kColumns = 2;
inline constexpr int kRows = 5;
inline constexpr int kPerSheet = kColumns * kRows;

// One card in rect (pixels at dpi).
void paintCard(QPainter &painter, const QRectF &rect, const CardData &card, double dpi);

} // namespace CardPrint

// One card on a page of its own size.
class CardPrintable final : public Printable
{
public:
    explicit CardPrintable(CardData card);

    QPageLayout pageLayout() const override;
    int pageCount() const override { return 1; }
    void paintPage(QPainter &painter, int page, const QRectF &paper, double dpi) const override;

    const CardData &card() const { return m_card; }

private:
    CardData m_card;
};

// Any number of cards on A4 sheets, ten a page.
class CardSheetPrintable final : public Printable
{
public:
    explicit CardSheetPrintable(QList<CardData> cards);

    QPageLayout pageLayout() const override;
    int pageCount() const override;
    void paintPage(QPainter &painter, int page, const QRectF &paper, double dpi) const override;

    const QList<CardData> &cards() const { return m_cards; }
    // Where card index (0 … 9) of a sheet lies, in millimetres.
    static QRectF cardRectMm(int index);

private:
    QList<CardData> m_cards;
};
