#pragma once

#include "kit/bottom_sheet.h"
#include "members/member.h"

class BusyButton;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

// Freezes a membership from today for 1 to 90 days, or ends a freeze early,
// each with a required reason. The preview says what the confirmation
// writes; success closes it (accepted) with a green bar, a failure keeps it
// open with a red one. The close button, Esc or a click outside close it
// without writing.
class FreezeSheet final : public BottomSheet
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FreezeSheet)

public:
    enum class Mode { Freeze, Unfreeze };

    FreezeSheet(const Member &member, Mode mode, QWidget *anyWidgetInWindow);

    Mode mode() const { return m_mode; }
    // Only in Freeze mode.
    QSpinBox *daysBox() const { return m_days; }
    QLabel *previewLabel() const { return m_preview; }
    QPlainTextEdit *reasonEdit() const { return m_reason; }
    BusyButton *confirmButton() const { return m_confirm; }
    QToolButton *closeButton() const { return m_close; }

public slots:
    void submit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildContent();
    void refresh();

    Member m_member;
    Mode m_mode;
    bool m_saving = false;
    QSpinBox *m_days = nullptr;
    QLabel *m_preview = nullptr;
    QPlainTextEdit *m_reason = nullptr;
    BusyButton *m_confirm = nullptr;
    QToolButton *m_close = nullptr;
};
