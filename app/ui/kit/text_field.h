#pragma once

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;

// A form field: a label above a filled input box (12-px corners, 1-px
// border, 2-px accent border with focus) that may hold a prefix text ("Rs.")
// or leading icon and a suffix text, and below it a red error text from the
// validator. After the first validate() the field re-checks as the user types.
class LabeledTextField final : public QWidget
{
    Q_OBJECT
public:
    // Returns the error to show, or an empty text when the value is fine.
    using Validator = std::function<QString(const QString &text)>;

    explicit LabeledTextField(const QString &label = {}, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    void setLabel(const QString &label);
    QString label() const;
    void setText(const QString &text);
    QString text() const;
    void setPlaceholderText(const QString &text);
    void setPrefixText(const QString &text);
    void setSuffixText(const QString &text);
    void setLeadingIcon(const QString &iconName);

    void setValidator(Validator validator);
    // Runs the validator (no validator: valid) and shows or clears the error.
    bool validate();
    // An error from elsewhere (e.g. a duplicate found when saving).
    void setErrorText(const QString &error);
    void clearError() { setErrorText({}); }
    QString errorText() const { return m_errorText; }
    bool hasError() const { return !m_errorText.isEmpty(); }

signals:
    void textChanged(const QString &text);
    void editingFinished();
    void returnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setBoxState(const char *name, bool on);

    QLabel *m_label = nullptr;
    QFrame *m_box = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_prefix = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_suffix = nullptr;
    QLabel *m_error = nullptr;
    Validator m_validator;
    QString m_errorText;
    bool m_validated = false;
};
