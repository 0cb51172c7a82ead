#pragma once

#include <QDateTime>
#include <QPointer>

#include "kit/bottom_sheet.h"
#include "members/member.h"

class BusyButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// Corrects a member's expiry by hand, without money: quick day steps or a
// date picker move a proposed date, a reason is required, and "Confirm
// Adjustment" (or Ctrl+S) replaces the expiry and logs an amount-0
// adjustment with both dates and the reason. Success closes it (accepted)
// with a green bar; a failure keeps it open with a red one. The close
// button, Esc or a click outside close it without writing.
class AdjustExpirySheet final : public BottomSheet
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdjustExpirySheet)

public:
    static constexpr int kQuickSteps[] = {-30, -7, 7, 30, 90};

    AdjustExpirySheet(const Member &member, QWidget *anyWidgetInWindow);

    // The proposed expiry: the stored one at local midnight, or now when it
    // cannot be read.
    QDateTime selectedDate() const { return m_selected; }
    bool isSaving() const { return m_saving; }

    QLabel *currentDaysLabel() const { return m_currentDays; }
    QLabel *newDateLabel() const { return m_newDate; }
    QLabel *newDaysLabel() const { return m_newDays; }
    QPushButton *quickButton(int days) const;
    QPushButton *pickDateButton() const { return m_pick; }
    QPlainTextEdit *reasonEdit() const { return m_reason; }
    BusyButton *confirmButton() const { return m_confirm; }
    QToolButton *closeButton() const { return m_close; }

public slots:
    // Adds days to the proposed date (steps add up).
    void adjustDays(int days);
    // The date picker; a picked day replaces the proposed date.
    void pickDate();
    void submit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildContent();
    QWidget *buildExpiryBoxes(QWidget *parent);
    void refresh();
    void setSaving(bool saving);

    Member m_member;
    QDateTime m_selected;
    bool m_saving = false;
    QLabel *m_currentDays = nullptr;
    QLabel *m_newDate = nullptr;
    QLabel *m_newDays = nullptr;
    QPushButton *m_pick = nullptr;
    QList<QPushButton *> m_quick;
    QPlainTextEdit *m_reason = nullptr;
    BusyButton *m_confirm = nullptr;
    QToolButton *m_close = nullptr;
    QPointer<QWidget> m_picker;
};
