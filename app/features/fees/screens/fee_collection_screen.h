#pragma once

#include "navigation/screen_scaffold.h"

// Main screen of the shell: the due list and the payment history.
class FeeCollectionScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeeCollectionScreen)

public:
    explicit FeeCollectionScreen(QWidget *parent = nullptr);
};
