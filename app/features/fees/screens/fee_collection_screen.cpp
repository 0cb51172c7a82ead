/*
 * Titles the fee screen, names its object and runs the first reload.
 */
#include "features/fees/screens/fee_collection_screen.h"

FeeCollectionScreen::FeeCollectionScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Fee Management"), Options{}, parent)
{
    setObjectName(QStringLiteral("feeCollectionScreen"));
    reload();
}
