#pragma once

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>

#include <optional>

#include "fees/payment.h"
#include "kit/bottom_sheet.h"
#include "members/member.h"
#include "packages/plan.h"
#include "shell/screen_scaffold.h"

class ChoiceTile;
class CollectionSummary;
class LabeledTextField;
class PhotoButton;
class PlanPicker;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Spinner;
class StartDateField;
class ToggleSwitch;

// The one form for registering a member (no member given) and editing one.
// A registration stores the member with the next roll number and an expiry
// from the package counted from the start date, books its joining fee and
// first fee as payments dated today by the chosen method (Cash at first),
// all in one transaction, and may open the WhatsApp welcome. An edit changes the
// personal details and the package fields only, never the expiry, the status
// or a payment. Opened as a page; it closes with true after a save. Ctrl+S
// saves; Esc (the shell's) closes it without writing.
class AddMemberScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddMemberScreen)

public:
    static inline const QDate kFirstStartDate{2020, 1, 1};
    static inline const QDate kLastStartDate{2030, 1, 1};

    explicit AddMemberScreen(std::optional<Member> member = std::nullopt, QWidget *parent = nullptr);

    bool isEditMode() const { return m_member.has_value(); }

    LabeledTextField *nameField() const { return m_name; }
    LabeledTextField *phoneField() const { return m_phone; }
    LabeledTextField *cnicField() const { return m_cnic; }
    LabeledTextField *emergencyField() const { return m_emergency; }
    QPlainTextEdit *notesField() const { return m_notes; }
    PhotoButton *photoButton() const { return m_photo; }
    PlanPicker *planPicker() const { return m_plans; }
    // Registration only.
    CollectionSummary *summary() const { return m_summary; }
    StartDateField *startDateField() const { return m_startField; }
    // Registration only.
    ToggleSwitch *welcomeSwitch() const { return m_welcome; }
    // Registration only; nullptr in edit mode.
    ChoiceTile *methodTile(PaymentMethod method) const { return m_methods.value(method); }
    PaymentMethod paymentMethod() const { return m_method; }
    QPushButton *saveButton() const { return m_save; }
    // The photo sheet while it is open.
    BottomSheet *photoSheet() const { return m_photoSheet; }

    std::optional<QString> photoPath() const { return m_photoPath; }
    QString planName() const { return m_planName; }
    double price() const { return m_price; }
    double joiningFee() const { return m_joiningFee; }
    int durationMonths() const { return m_durationMonths; }
    QDateTime startDate() const { return m_startDate; }
    void setStartDate(const QDateTime &start);
    bool isSaving() const { return m_saving; }

public slots:
    void save();
    void pickPhoto();
    void pickStartDate();

private:
    void buildForm();
    QWidget *buildMethodRow(QWidget *parent);
    void chooseMethod(PaymentMethod method);
    void loadPlans();
    void choosePlan(const Plan &plan);
    void setPhotoPath(const std::optional<QString> &path);
    void takePhoto(int source);
    bool validate();
    void setSaving(bool saving);
    void registerMember();
    void saveChanges();
    void refreshSummary();
    void closeWithSuccess(const QString &message);
    void fail(const QString &error);

    std::optional<Member> m_member;

    LabeledTextField *m_name = nullptr;
    LabeledTextField *m_phone = nullptr;
    LabeledTextField *m_cnic = nullptr;
    LabeledTextField *m_emergency = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    PhotoButton *m_photo = nullptr;
    QLabel *m_photoHint = nullptr;
    PlanPicker *m_plans = nullptr;
    CollectionSummary *m_summary = nullptr;
    StartDateField *m_startField = nullptr;
    ToggleSwitch *m_welcome = nullptr;
    QMap<PaymentMethod, ChoiceTile *> m_methods;
    PaymentMethod m_method = PaymentMethod::Cash;
    QPushButton *m_save = nullptr;
    Spinner *m_saveSpinner = nullptr;
    QPointer<BottomSheet> m_photoSheet;

    std::optional<QString> m_photoPath;
    std::optional<qint64> m_planId;
    QString m_planName = QStringLiteral("Monthly");
    double m_price = 2500;
    double m_joiningFee = 0;
    int m_durationMonths = 1;
    QDateTime m_startDate;
    bool m_saving = false;
};
