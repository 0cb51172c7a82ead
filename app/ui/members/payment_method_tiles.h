#pragma once

#include <QMap>

#include <functional>

#include "fees/payment.h"

class ChoiceTile;
class QWidget;

// The row of payment-method tiles the member form and the collect-fee sheets
// share: one tile per method, in the table's order, the chosen one checked.
// Each tile lands in tiles; a click calls onChosen with its method (the
// caller sets the checks).
QWidget *buildPaymentMethodTiles(QWidget *parent, PaymentMethod chosen, QMap<PaymentMethod, ChoiceTile *> &tiles,
                                 const std::function<void(PaymentMethod)> &onChosen);
