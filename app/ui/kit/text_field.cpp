/*
 * Stacks a label, an input box and an error text, with icon, prefix, line edit and suffix inside
 * the box. The line edit alone holds the text; setters and signals pass through to it. An event
 * filter turns the edit's focus changes into a style property on the box, and clicks on the box
 * into focus for the edit. Once validate() has run, a text change validates again before
 * textChanged goes out, so listeners already find the error state of the new text.
 */
#include "kit/text_field.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"

LabeledTextField::LabeledTextField(const QString &label, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_label = new QLabel(label, this);
    AppTheme::applyTextStyle(m_label, TextStyle::TitleSmall);
    // A hidden widget takes no room in the layout, so an empty label leaves no gap above the box.
    // The icon, prefix, suffix and error are hidden for the same reason.
    m_label->setVisible(!label.isEmpty());
    layout->addWidget(m_label);

    m_box = new QFrame(this);
    m_box->setProperty("fieldBox", true);
    m_box->setMinimumHeight(AppMetrics::kInputHeight);
    m_box->setCursor(Qt::IBeamCursor);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppMetrics::kSpaceS);

    m_icon = new QLabel(m_box);
    m_icon->setVisible(false);
    row->addWidget(m_icon);
    m_prefix = new QLabel(m_box);
    AppTheme::setStyleProperty(m_prefix, "tone", QStringLiteral("muted"));
    m_prefix->setVisible(false);
    row->addWidget(m_prefix);

    m_edit = new QLineEdit(m_box);
    m_edit->setProperty("embedded", true);
    m_edit->setFrame(false);
    row->addWidget(m_edit, 1);

    m_suffix = new QLabel(m_box);
    AppTheme::setStyleProperty(m_suffix, "tone", QStringLiteral("muted"));
    m_suffix->setVisible(false);
    row->addWidget(m_suffix);
    layout->addWidget(m_box);

    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    AppTheme::applyTextStyle(m_error, TextStyle::BodySmall);
    AppTheme::setStyleProperty(m_error, "tone", QStringLiteral("error"));
    m_error->setVisible(false);
    layout->addWidget(m_error);

    // Focus given to the field, by code or through a label's buddy, goes on to the edit.
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    m_box->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_validated) {
            validate();
        }
        emit textChanged(text);
    });
    connect(m_edit, &QLineEdit::editingFinished, this, &LabeledTextField::editingFinished);
    connect(m_edit, &QLineEdit::returnPressed, this, &LabeledTextField::returnPressed);
}

void LabeledTextField::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
}

QString LabeledTextField::label() const
{
    return m_label->text();
}

void LabeledTextField::setText(const QString &text)
{
    // QLineEdit signals a change made by code too, so this can re-validate and emit textChanged
    // just as typing does.
    m_edit->setText(text);
}

QString LabeledTextField::text() const
{
    return m_edit->text();
}

void LabeledTextField::setPlaceholderText(const QString &text)
{
    m_edit->setPlaceholderText(text);
}

void LabeledTextField::setPrefixText(const QString &text)
{
    m_prefix->setText(text);
    m_prefix->setVisible(!text.isEmpty());
}

void LabeledTextField::setSuffixText(const QString &text)
{
    m_suffix->setText(text);
    m_suffix->setVisible(!text.isEmpty());
}

void LabeledTextField::setLeadingIcon(const QString &iconName)
{
    if (iconName.isEmpty()) {
        m_icon->clear();
        m_icon->setVisible(false);
        return;
    }
    m_icon->setPixmap(
        AppIcons::pixmap(iconName, AppColors::textMuted(), 20, AppIcons::Style::Outlined, devicePixelRatioF()));
    m_icon->setVisible(true);
}

void LabeledTextField::setValidator(Validator validator)
{
    // Only stored: an error already shown stays until the next validation.
    m_validator = std::move(validator);
}

bool LabeledTextField::validate()
{
    m_validated = true;
    // The result replaces whatever error was there, including one set from elsewhere through
    // setErrorText(). Without a validator the error is cleared.
    setErrorText(m_validator ? m_validator(m_edit->text()) : QString());
    return !hasError();
}

void LabeledTextField::setErrorText(const QString &error)
{
    m_errorText = error;
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    setBoxState("error", !error.isEmpty());
}

void LabeledTextField::setBoxState(const char *name, bool on)
{
    // A property that was never set reads as false, so the first "off" changes nothing, and the
    // style is touched only when the state really changes.
    if (m_box->property(name).toBool() != on) {
        AppTheme::setStyleProperty(m_box, name, on);
    }
}

bool LabeledTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        setBoxState("focused", event->type() == QEvent::FocusIn);
    } else if (watched == m_box && event->type() == QEvent::MouseButtonPress) {
        // A click on the padding, the prefix or the icon still lands in the edit.
        m_edit->setFocus(Qt::MouseFocusReason);
    }
    // The base class returns false, so the edit and the box still get the events seen here.
    return QWidget::eventFilter(watched, event);
}
