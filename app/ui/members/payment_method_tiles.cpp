/*
 * Makes a row widget from the kPaymentMethods table and fills the caller's map with the tiles, so
 * the caller can move the checks later. A click only reports its method.
 */
#include "members/payment_method_tiles.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QWidget>

#include "kit/app_theme.h"
#include "members/choice_tile.h"

QWidget *buildPaymentMethodTiles(QWidget *parent, PaymentMethod chosen, QMap<PaymentMethod, ChoiceTile *> &tiles,
                                 const std::function<void(PaymentMethod)> &onChosen)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppMetrics::kSpaceS);
    for (const PaymentMethodInfo &choice : kPaymentMethods) {
        const PaymentMethod method = choice.method;
        auto *tile = new ChoiceTile(box);
        tile->setObjectName(QStringLiteral("method_") + QLatin1String(choice.text));
        tile->setLineStyles(TextStyle::HeadlineSmall, TextStyle::TitleMedium);
        tile->setLines(QString::fromUtf8(choice.tileSymbol), QLatin1String(choice.label));
        tile->setAccessibleName(QLatin1String(choice.label));
        tile->setChecked(method == chosen);
        // Inserting replaces an entry already held for this method, so a map used again points at
        // the new tiles.
        tiles.insert(method, tile);
        // The lambda keeps its own copy of onChosen, since the reference may be gone by the time
        // of a click.
        QObject::connect(tile, &QAbstractButton::clicked, box, [onChosen, method] { onChosen(method); });
        row->addWidget(tile, 1);
    }
    return box;
}
