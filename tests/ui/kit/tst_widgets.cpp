/*
 * Drives the kit's widgets with simulated mouse and keyboard input and checks what they report
 * back: signals, sizes, stored values and, for the avatar and the emoji label, drawn pixels.
 * init() and cleanup() build and drop a WidgetFixture in m_ui around each test function and data
 * row. Some widgets live on the stack; others go into the fixture through m_ui->add(), mainly
 * where focus or visibility is checked. A test with a matching _data slot runs once per row, and
 * the free helpers turn a row's input into events or build a model of tiles.
 */
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

#include "kit/app_theme.h"
#include "kit/avatar.h"
#include "kit/badge.h"
#include "kit/chip.h"
#include "kit/clickable_card.h"
#include "kit/emoji_label.h"
#include "kit/progress.h"
#include "kit/search_field.h"
#include "kit/stat_card.h"
#include "kit/text_field.h"
#include "kit/tile_delegate.h"
#include "kit/tile_list_view.h"
#include "kit/toggle_switch.h"
#include "support/widget_fixture.h"

namespace {

// The base alone, with nothing painted.
class PlainCard final : public ClickableCard
{
public:
    using ClickableCard::ClickableCard;

protected:
    void paintEvent(QPaintEvent *) override {}
};

// One value per way of pressing a card, used as a data column and turned into events by send().
// Return and Enter are different Qt keys, and the keypad's Enter also carries a modifier, so each
// has its own value.
enum class CardInput { LeftClick, RightClick, Return, Enter, KeypadEnter, Space, HeldReturn, CtrlReturn };

// Delivers one complete input straight to the card, press and release included, so a card that is
// still down afterwards has missed its release. The mouse cases give no position and therefore hit
// the centre of the widget.
void send(QWidget *card, CardInput input)
{
    switch (input) {
    case CardInput::LeftClick:
        QTest::mouseClick(card, Qt::LeftButton);
        break;
    case CardInput::RightClick:
        QTest::mouseClick(card, Qt::RightButton);
        break;
    case CardInput::Return:
        QTest::keyClick(card, Qt::Key_Return);
        break;
    case CardInput::Enter:
        QTest::keyClick(card, Qt::Key_Enter);
        break;
    case CardInput::KeypadEnter:
        QTest::keyClick(card, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case CardInput::Space:
        QTest::keyClick(card, Qt::Key_Space);
        break;
    // Built by hand because keyClick() sends a plain press and release and cannot mark a press as
    // a repeat.
    case CardInput::HeldReturn: {
        // The key held down: one press, two repeats, one release.
        for (const bool repeat : {false, true, true}) {
            // The last argument is the auto-repeat flag: false for the real press, then true
            // twice. sendEvent() delivers at once and takes no ownership, so an event on the stack
            // is enough.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
            QApplication::sendEvent(card, &press);
        }
        // The auto-repeat flag is left at its default, false, which makes this the real release
        // that ends the hold.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(card, &release);
        break;
    }
    case CardInput::CtrlReturn:
        QTest::keyClick(card, Qt::Key_Return, Qt::ControlModifier);
        break;
    }
}

} // namespace

// QtTest finds the private slots through the meta-object and runs them as tests, except init(),
// cleanup() and the _data slots, which it calls around them. A new test has to be a private slot
// to run at all.
class TestWidgets final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls this before it creates the application object, which is the last moment for
    // settings that QApplication reads while it starts.
    static void initMain() { WidgetFixture::initMain(); }

private slots:
    void init();
    void cleanup();

    void toggleSwitchToggles();
    void toggleSwitchSlidesWhenAnimated();
    void chipsInAGroupSelectOne();
    void textFieldValidation_data();
    void textFieldValidation();
    void textFieldRechecksAfterFirstValidation();
    void avatarInitial_data();
    void avatarInitial();
    void avatarDrawsThePhoto();
    void statCardClicksOnlyWhenClickable();
    void clickableCardClicks_data();
    void clickableCardClicks();
    void clickableCardRingsOnlyForTheKeyboard_data();
    void clickableCardRingsOnlyForTheKeyboard();
    void linearProgressAnimatesOnlyWhileIndeterminate();
    void tileClicksAndActions();
    void eachTileActionReportsItsOwnId_data();
    void eachTileActionReportsItsOwnId();
    void tilesKeepOneRowHeight();
    void emojiLabelLooksLikeALabel_data();
    void emojiLabelLooksLikeALabel();
    void searchFieldClearsAndTakesCtrlFOnlyWhileShown();

private:
    // Set from init() to cleanup(), so test bodies use it without a null check.
    std::unique_ptr<WidgetFixture> m_ui;
};

// Runs before each data row as well as each plain test, so the rows of one test do not share a
// fixture.
void TestWidgets::init()
{
    m_ui = std::make_unique<WidgetFixture>();
}

// QtTest calls this after a failed test too. A failed QVERIFY or QCOMPARE returns from the test at
// once, so clean-up written at the end of a test body would be skipped.
void TestWidgets::cleanup()
{
    m_ui.reset();
}

// Reads the knob right after each input with no waiting, so it expects the knob to jump.
// toggleSwitchSlidesWhenAnimated() covers the knob that takes time.
void TestWidgets::toggleSwitchToggles()
{
    ToggleSwitch toggle;
    toggle.resize(toggle.sizeHint());
    QSignalSpy toggled(&toggle, &ToggleSwitch::toggled);
    QVERIFY(toggle.isCheckable());
    QVERIFY(!toggle.isChecked());

    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(toggle.isChecked());
    QCOMPARE(toggle.knobPosition(), 1.0);
    QTest::keyClick(&toggle, Qt::Key_Space);
    QVERIFY(!toggle.isChecked());
    QCOMPARE(toggle.knobPosition(), 0.0);
    // One signal for the click that turned it on and one for the Space that turned it off.
    QCOMPARE(toggled.size(), 2);

    // Setting the state from code has to move the knob as well, not just a click.
    toggle.setChecked(true);
    QCOMPARE(toggle.knobPosition(), 1.0);
    // Disabled while on: the click that would have turned it off must leave it checked.
    toggle.setEnabled(false);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(toggle.isChecked());
}

void TestWidgets::toggleSwitchSlidesWhenAnimated()
{
    // Has to come before the click, because the click is what starts the slide.
    AppMotion::setEnabled(true);
    ToggleSwitch toggle;
    toggle.resize(toggle.sizeHint());
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(toggle.isChecked());
    // Nothing has run the event loop since the click, so the knob is still on its way although the
    // state has already changed. QTRY_COMPARE then runs the loop and polls until the knob arrives
    // or its time limit passes.
    QVERIFY(toggle.knobPosition() < 1.0);
    QTRY_COMPARE(toggle.knobPosition(), 1.0);
}

// Relies on QButtonGroup being exclusive by default: checking one chip unchecks the other. The
// chips are children of row and are deleted with it; the group does not own them.
void TestWidgets::chipsInAGroupSelectOne()
{
    QWidget row;
    QButtonGroup group;
    auto *all = new Chip(QStringLiteral("All (3)"), &row);
    auto *active = new Chip(QStringLiteral("Active (2)"), &row);
    group.addButton(all);
    group.addButton(active);
    all->setChecked(true);
    all->resize(all->sizeHint());
    active->resize(active->sizeHint());
    QSignalSpy clicked(all, &Chip::clicked);

    QTest::mouseClick(active, Qt::LeftButton);
    QVERIFY(active->isChecked());
    QVERIFY(!all->isChecked());
    // Choosing the chosen chip again keeps it chosen and still reports the click.
    QTest::mouseClick(all, Qt::LeftButton);
    // Two clicks on this chip in a row: the first takes the choice back from the other chip, the
    // second finds it already chosen. The spy watches this chip alone, so the earlier click on the
    // other one is not part of the 2.
    QTest::mouseClick(all, Qt::LeftButton);
    QVERIFY(all->isChecked());
    QCOMPARE(clicked.size(), 2);

    // Measured before the count changes, because sizeHint() has to follow the wider text without a
    // new chip being made.
    const int plain = all->sizeHint().width();
    all->setCount(120);
    QVERIFY(all->sizeHint().width() > plain);
    QVERIFY(all->sizeHint().height() >= AppMetrics::kChipHeight);
}

void TestWidgets::textFieldValidation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QString() << false << QStringLiteral("Please enter a name");
    QTest::newRow("blank") << QStringLiteral("   ") << false << QStringLiteral("Please enter a name");
    QTest::newRow("a name") << QStringLiteral("Ali") << true << QString();
}

// Checks that validate(), errorText() and the visible label agree for each row.
void TestWidgets::textFieldValidation()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, error);
    auto *field = m_ui->add(new LabeledTextField(QStringLiteral("Full Name")));
    // A validator returns the error to show, and an empty string means the value is valid.
    // Trimming first makes three blanks fail just as no text does.
    field->setValidator([](const QString &value) {
        return value.trimmed().isEmpty() ? QStringLiteral("Please enter a name") : QString();
    });
    field->setText(text);
    QCOMPARE(field->validate(), valid);
    QCOMPARE(field->errorText(), error);
    // Takes the last QLabel in the field to be the error label. Adding another label after it
    // inside LabeledTextField would make this check the wrong one.
    auto *errorLabel = field->findChildren<QLabel *>().last();
    // isVisible() is true only if the parents are shown as well, so the field cannot be tested
    // here as a loose widget that was never shown.
    QCOMPARE(errorLabel->isVisible(), !valid);
    if (!valid) {
        QCOMPARE(errorLabel->text(), error);
    }
    QCOMPARE(field->label(), QStringLiteral("Full Name"));
}

// Covers the two phases of a field: silent until the first validate(), then checked again on each
// edit.
void TestWidgets::textFieldRechecksAfterFirstValidation()
{
    LabeledTextField field(QStringLiteral("Phone"));
    field.setValidator(
        [](const QString &value) { return value.size() == 11 ? QString() : QStringLiteral("Enter 11 digits"); });
    // Typing before the first validate() shows nothing yet.
    field.lineEdit()->setText(QStringLiteral("0300"));
    QVERIFY(!field.hasError());
    QVERIFY(!field.validate());
    // Four characters are there already and seven are typed, which makes the 11 the validator
    // wants. The error goes away without a second validate(), so the typing itself ran the check.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("1234567"));
    QCOMPARE(field.text(), QStringLiteral("03001234567"));
    QVERIFY(!field.hasError());
    // An error can also be set from outside for something the validator cannot know. It shows
    // although the 11 digits are valid.
    field.setErrorText(QStringLiteral("Phone already registered"));
    QCOMPARE(field.errorText(), QStringLiteral("Phone already registered"));
    field.clearError();
    QVERIFY(!field.hasError());

    // With no validator set, validate() accepts the field even when it is empty.
    LabeledTextField free(QStringLiteral("Notes"));
    QVERIFY(free.validate());
}

void TestWidgets::avatarInitial_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initial");
    QTest::newRow("lower case") << QStringLiteral("ali khan") << QStringLiteral("A");
    // An empty name still gets a character to draw, so the avatar is not left blank.
    QTest::newRow("empty") << QString() << QStringLiteral("?");
    QTest::newRow("urdu") << QStringLiteral("علی") << QStringLiteral("ع");
    // This emoji lies outside the 16-bit range and takes two QChars in a QString. Cutting the name
    // after the first QChar would give half a character.
    QTest::newRow("emoji") << QStringLiteral("💪 Gym") << QStringLiteral("💪");
}

void TestWidgets::avatarInitial()
{
    QFETCH(QString, name);
    QFETCH(QString, initial);
    QCOMPARE(Avatar::initialOf(name), initial);
}

// Checks the drawing by single pixels of a plain red photo, so one colour comparison tells photo
// from no photo.
void TestWidgets::avatarDrawsThePhoto()
{
    const QString path = QDir(m_ui->env().tempFolder()).filePath(QStringLiteral("photo.png"));
    // Wider than high on purpose for a square avatar: the photo has to be fitted into 48 by 48.
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(QColor(200, 20, 20));
    // Stops here if the image could not be written; otherwise the avatar would fall back to the
    // initial and fail with a misleading colour.
    QVERIFY(red.save(path));

    Avatar avatar(48);
    avatar.resize(48, 48);
    avatar.setName(QStringLiteral("Sana"));
    avatar.setPhotoPath(path);
    QVERIFY(Avatar::hasPhoto(path));
    QImage shown = avatar.grab().toImage();
    // The centre of the 48 pixel avatar lies inside the circle of radius 24. The point (1, 1)
    // checked next is 23 pixels off in both directions, about 32.5 from the centre, and so lies
    // outside it.
    QCOMPARE(shown.pixelColor(24, 24), QColor(200, 20, 20));
    // Cropped to a circle: the corner shows what is behind the avatar.
    QVERIFY(shown.pixelColor(1, 1) != QColor(200, 20, 20));

    // A missing file falls back to the tinted initial.
    avatar.setPhotoPath(path + QStringLiteral(".missing"));
    // The avatar keeps the path it was given even when no file is there, and hasPhoto() is what
    // tells the two cases apart.
    QVERIFY(!Avatar::hasPhoto(avatar.photoPath()));
    shown = avatar.grab().toImage();
    QVERIFY(shown.pixelColor(24, 24) != QColor(200, 20, 20));
}

// The same click is sent before and after setClickable(true), so the flag is the only difference
// between no signal and one.
void TestWidgets::statCardClicksOnlyWhenClickable()
{
    StatCard card(QStringLiteral("Due Fees"), QStringLiteral("12"), AppColors::error());
    card.resize(card.sizeHint());
    QSignalSpy clicked(&card, &StatCard::clicked);
    QTest::mouseClick(&card, Qt::LeftButton);
    QCOMPARE(clicked.size(), 0);
    card.setClickable(true);
    QTest::mouseClick(&card, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(card.value(), QStringLiteral("12"));
}

// Each row names an input, the state of the card and the number of clicked signals expected. In
// the last six rows an input that works above is blocked by one flag, with the other left on.
void TestWidgets::clickableCardClicks_data()
{
    QTest::addColumn<CardInput>("input");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<int>("clicks");

    QTest::newRow("mouse click") << CardInput::LeftClick << true << true << 1;
    QTest::newRow("right button") << CardInput::RightClick << true << true << 0;
    QTest::newRow("Return") << CardInput::Return << true << true << 1;
    QTest::newRow("Enter") << CardInput::Enter << true << true << 1;
    QTest::newRow("keypad Enter") << CardInput::KeypadEnter << true << true << 1;
    QTest::newRow("Space") << CardInput::Space << true << true << 1;
    QTest::newRow("Return held: once") << CardInput::HeldReturn << true << true << 1;
    QTest::newRow("Ctrl+Return: not for the card") << CardInput::CtrlReturn << true << true << 0;
    QTest::newRow("disabled: mouse click") << CardInput::LeftClick << false << true << 0;
    QTest::newRow("disabled: Return") << CardInput::Return << false << true << 0;
    QTest::newRow("disabled: Space") << CardInput::Space << false << true << 0;
    QTest::newRow("not clickable: mouse click") << CardInput::LeftClick << true << false << 0;
    QTest::newRow("not clickable: Return") << CardInput::Return << true << false << 0;
    QTest::newRow("not clickable: Space") << CardInput::Space << true << false << 0;
}

void TestWidgets::clickableCardClicks()
{
    QFETCH(CardInput, input);
    QFETCH(bool, enabled);
    QFETCH(bool, clickable);
    QFETCH(int, clicks);
    auto *card = m_ui->add(new PlainCard);
    // A PlainCard has no content to give it a size, so it needs one before it can be clicked.
    card->setMinimumSize(120, 60);
    card->setEnabled(enabled);
    card->setClickable(clickable);
    // Focus follows the clickable flag and not the enabled one: the disabled rows still expect
    // StrongFocus, which is focus by Tab and by click.
    QCOMPARE(card->focusPolicy(), clickable ? Qt::StrongFocus : Qt::NoFocus);
    QSignalSpy clicked(card, &ClickableCard::clicked);

    send(card, input);
    QCOMPARE(clicked.size(), clicks);
    QVERIFY(!card->isDown()); // nothing left pressed
}

// The ring is expected for the three reasons that come from the keyboard, and not for focus given
// by the mouse, by code or by the window system.
void TestWidgets::clickableCardRingsOnlyForTheKeyboard_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<bool>("ring");

    QTest::newRow("Tab") << Qt::TabFocusReason << true;
    QTest::newRow("Shift+Tab") << Qt::BacktabFocusReason << true;
    QTest::newRow("shortcut") << Qt::ShortcutFocusReason << true;
    QTest::newRow("mouse") << Qt::MouseFocusReason << false;
    QTest::newRow("placed by the screen") << Qt::OtherFocusReason << false;
    QTest::newRow("window activated") << Qt::ActiveWindowFocusReason << false;
    QTest::newRow("popup closed") << Qt::PopupFocusReason << false;
}

void TestWidgets::clickableCardRingsOnlyForTheKeyboard()
{
    QFETCH(Qt::FocusReason, reason);
    QFETCH(bool, ring);
    auto *card = m_ui->add(new PlainCard);
    // A second place for the focus. Calling setFocus() on a widget that already has it does
    // nothing, so the card must lose the focus before it can gain it for another reason.
    auto *other = m_ui->add(new QLineEdit);

    card->setFocus(reason);
    QVERIFY(card->hasFocus());
    QCOMPARE(card->showsFocusRing(), ring);
    // Gone with the focus; a click that brings it back brings no ring.
    other->setFocus(Qt::TabFocusReason);
    QVERIFY(!card->showsFocusRing());
    card->setFocus(Qt::MouseFocusReason);
    QVERIFY(!card->showsFocusRing());
}

// The bar moves only when it is both shown and without a value. The test changes one of the two
// conditions at a time.
void TestWidgets::linearProgressAnimatesOnlyWhileIndeterminate()
{
    LinearProgress bar;
    QCOMPARE(bar.sizeHint(), QSize(180, 3));
    // It has no value yet, but it is not shown either, so nothing runs.
    QVERIFY(!bar.isAnimating());
    bar.show();
    QVERIFY(bar.isAnimating());
    // A value above 1 is clamped, so 1.5 reads back as 1.0, and having a value at all stops the
    // animation.
    bar.setValue(1.5);
    QCOMPARE(bar.value(), std::optional<double>(1.0));
    QVERIFY(!bar.isAnimating());
    bar.setValue(std::nullopt);
    QVERIFY(bar.isAnimating());
    bar.hide();
    QVERIFY(!bar.isAnimating());
}

namespace {
// A screen's own action ids.
enum class DueAction {
    // Numbered from 1, which makes Collect 2. QVariant::toInt() gives 0 for something it cannot
    // convert, so a broken signal argument cannot pass for one of these ids.
    Remind = 1,
    Collect,
};

// Builds rows of sample tiles. The model belongs to parent and the items belong to the model once
// they are appended, so callers delete nothing.
QStandardItemModel *tileModel(int rows, QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    for (int i = 0; i < rows; ++i) {
        auto *item = new QStandardItem;
        item->setData(QStringLiteral("Member %1").arg(i), TileRoles::Title);
        item->setData(QStringLiteral("Monthly • 0300%1").arg(i), TileRoles::Subtitle);
        item->setData(QStringLiteral("Member %1").arg(i), TileRoles::AvatarName);
        item->setData(QStringLiteral("5d left"), TileRoles::BadgeText);
        item->setData(AppColors::amber(), TileRoles::BadgeColor);
        // Only the second row gets a button, which leaves the first as a tile whose centre is free
        // to click.
        if (i == 1) {
            const TileActions buttons{{int(DueAction::Collect), QStringLiteral("Collect"), QStringLiteral("payments")}};
            item->setData(QVariant::fromValue(buttons), TileRoles::Actions);
        }
        model->appendRow(item);
    }
    return model;
}
} // namespace

// Checks that a click lands on either the tile or its button, never counted for both.
void TestWidgets::tileClicksAndActions()
{
    TileListView view;
    view.resize(600, 400);
    view.setModel(tileModel(3, &view));
    // The view must be shown first, so that visualRect() below returns the laid-out position.
    QVERIFY(WidgetFixture::show(&view));
    QSignalSpy tiles(&view, &TileListView::tileClicked);
    QSignalSpy actions(&view, &TileListView::actionClicked);

    const QModelIndex first = view.model()->index(0, 0);
    // Item views take mouse input on their viewport, and visualRect() is in viewport coordinates,
    // so the click has to go there and not to the view.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(first).center());
    QCOMPARE(tiles.size(), 1);
    QCOMPARE(tiles.first().first().value<QModelIndex>(), first);

    QStyleOptionViewItem option;
    // The delegate works out its button areas from the tile's rectangle, so the option needs only
    // that to give the places where the view drew them.
    option.rect = view.visualRect(view.model()->index(1, 0));
    const QModelIndex second = view.model()->index(1, 0);
    const QList<QRect> buttons = view.tileDelegate()->actionRects(option, second);
    QCOMPARE(buttons.size(), 1);
    QVERIFY(option.rect.contains(buttons.first()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, buttons.first().center());
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first().at(1).toInt(), int(DueAction::Collect));
    // Still 1 from the first tile: the click on the button did not count as a click on the tile.
    QCOMPARE(tiles.size(), 1);

    // A point near the top left corner is clear of the button, so a tile with an action still
    // reports clicks elsewhere.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, option.rect.topLeft() + QPoint(30, 30));
    QCOMPARE(tiles.size(), 2);
}

void TestWidgets::eachTileActionReportsItsOwnId_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::newRow("side by side") << Qt::Horizontal;
    QTest::newRow("stacked") << Qt::Vertical;
}

void TestWidgets::eachTileActionReportsItsOwnId()
{
    QFETCH(Qt::Orientation, orientation);
    TileListView view;
    view.resize(600, 400);
    // Orientation and height are set before the model and the first show, so the rectangles
    // measured below already use them.
    view.tileDelegate()->setActionOrientation(orientation);
    view.tileDelegate()->setTileHeight(100);
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Sana"));
    const TileActions buttons{
        {int(DueAction::Remind), QStringLiteral("Remind"), QStringLiteral("chat"), TileAction::Variant::Outlined},
        {int(DueAction::Collect), QStringLiteral("Collect"), {}, TileAction::Variant::Filled},
    };
    item->setData(QVariant::fromValue(buttons), TileRoles::Actions);
    model.appendRow(item);
    view.setModel(&model);
    QVERIFY(WidgetFixture::show(&view));
    QSignalSpy actions(&view, &TileListView::actionClicked);
    QSignalSpy tiles(&view, &TileListView::tileClicked);

    QStyleOptionViewItem option;
    option.rect = view.visualRect(model.index(0, 0));
    const QList<QRect> rects = view.tileDelegate()->actionRects(option, model.index(0, 0));
    QCOMPARE(rects.size(), 2);
    QVERIFY(!rects.at(0).intersects(rects.at(1)));
    // Clicked in reverse order, so a view that reported the first action each time, or counted
    // through the list, would fail.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rects.at(1).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rects.at(0).center());
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0).at(1).toInt(), int(DueAction::Collect));
    QCOMPARE(actions.at(1).at(1).toInt(), int(DueAction::Remind));
    QCOMPARE(tiles.size(), 0);
    // Asked directly, the delegate answers with no value for a point outside both buttons.
    QCOMPARE(view.tileDelegate()->actionAt(option, model.index(0, 0), option.rect.topLeft() + QPoint(30, 30)),
             std::nullopt);
}

// Uses 10,000 rows so that an error of one pixel per row would add up to a large one at the end of
// the list.
void TestWidgets::tilesKeepOneRowHeight()
{
    TileListView view;
    view.resize(600, 400);
    view.setModel(tileModel(10000, &view));
    QVERIFY(WidgetFixture::show(&view));
    QVERIFY(view.uniformItemSizes());
    QCOMPARE(view.verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    // The gap is part of the row's height, so it belongs to visualRect() and not to a spacing of
    // the view.
    const int row = TileDelegate::kTileHeight + TileDelegate::kGap;
    QCOMPARE(view.visualRect(view.model()->index(0, 0)).height(), row);
    view.scrollToBottom();
    const QModelIndex last = view.model()->index(9999, 0);
    QCOMPARE(view.visualRect(last).height(), row);
    // Scrolling by pixel, the range is the full content less what fits in the viewport. An exact
    // match means that each row counts with the same height and nothing is added around them.
    QCOMPARE(view.verticalScrollBar()->maximum(), 10000 * row - view.viewport()->height());
    // Goes from index to position and back, at the far end of the list.
    QCOMPARE(view.indexAt(view.visualRect(last).center()), last);
}

void TestWidgets::emojiLabelLooksLikeALabel_data()
{
    QTest::addColumn<QString>("emoji");
    QTest::addColumn<int>("size");
    // Alignment flags travel through the table as a plain int and are turned back into
    // Qt::Alignment in the test.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QSize>("box");
    // The widths 501 and 500 in the first two rows cover odd and even boxes, where centring rounds
    // differently.
    QTest::newRow("loading view") << QStringLiteral("\U0001F4AA") << 64 << int(Qt::AlignCenter) << QSize(501, 90);
    // Two code points: the warning sign and the variation selector that asks for its emoji form.
    // The label has to treat them as one.
    QTest::newRow("failed view") << QStringLiteral("\u26A0\uFE0F") << 64 << int(Qt::AlignCenter) << QSize(500, 90);
    QTest::newRow("sidebar brand") << QStringLiteral("\U0001F4AA") << 28 << int(Qt::AlignLeft | Qt::AlignVCenter)
                                   << QSize(37, 45);
}

// Sets an EmojiLabel beside a QLabel with the same text, font and alignment, and expects equal
// size hints and equal pixels.
void TestWidgets::emojiLabelLooksLikeALabel()
{
    QFETCH(QString, emoji);
    QFETCH(int, size);
    QFETCH(int, alignment);
    QFETCH(QSize, box);
    const QFont font = AppTheme::current().font(size);
    QWidget host;
    auto *label = new QLabel(emoji, &host);
    label->setFont(font);
    label->setAlignment(Qt::Alignment(alignment));
    auto *emojiLabel = new EmojiLabel(emoji, font, &host);
    emojiLabel->setAlignment(Qt::Alignment(alignment));

    QCOMPARE(emojiLabel->sizeHint(), label->sizeHint());
    QCOMPARE(emojiLabel->minimumSizeHint(), label->minimumSizeHint());
    // Drawn alike in a box larger than the hint, where the alignment shows.
    label->resize(box);
    emojiLabel->resize(box);
    const QImage drawn = emojiLabel->grab().toImage();
    QCOMPARE(drawn, label->grab().toImage());
    // Not two empty boxes: the emoji is there.
    int inked = 0;
    // Counts the pixels that differ from the top left one, taken as the background. At least a
    // quarter of a square of the font size must be drawn: more than 1024 pixels for 64, more than
    // 196 for 28.
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x)
            inked += drawn.pixelColor(x, y) != drawn.pixelColor(0, 0);
    }
    QVERIFY2(inked > size * size / 4, qPrintable(QString::number(inked)));
}

void TestWidgets::searchFieldClearsAndTakesCtrlFOnlyWhileShown()
{
    // Focus and shortcuts need an active window, so it is opened before the fields are added.
    QVERIFY(m_ui->openWindow());
    auto *other = m_ui->add(new QLineEdit);
    auto *first = m_ui->add(new SearchField);
    auto *second = m_ui->add(new SearchField);
    second->hide();
    QSignalSpy cleared(first, &SearchField::cleared);

    // The icon comes first, the clear action last, and only with text.
    QCOMPARE(first->actions(), (QList<QAction *>{first->searchAction(), first->clearAction()}));
    QVERIFY(!first->clearAction()->isVisible());
    first->setText(QStringLiteral("ali"));
    QVERIFY(first->clearAction()->isVisible());
    // Triggering the action empties the field and emits cleared, while clear() called from code
    // further down only empties it.
    first->clearAction()->trigger();
    QCOMPARE(first->text(), QString());
    QVERIFY(!first->clearAction()->isVisible());
    QCOMPARE(cleared.count(), 1);
    first->setText(QStringLiteral("x"));
    first->clear();
    QCOMPARE(cleared.count(), 1); // only the action says so

    // Ctrl+F goes to the field that is shown, its text selected; a hidden
    // one neither takes it nor makes it ambiguous.
    first->setText(QStringLiteral("bil"));
    // The focus is moved away first, so that finding it on the search field afterwards proves the
    // shortcut moved it.
    other->setFocus();
    QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(first->hasFocus());
    QCOMPARE(first->selectedText(), QStringLiteral("bil"));

    // The two fields change places, so the shortcut must follow visibility as it is now and not as
    // it was when the fields were made.
    first->hide();
    second->show();
    second->setText(QStringLiteral("sara"));
    other->setFocus();
    QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(second->hasFocus());
    QCOMPARE(second->selectedText(), QStringLiteral("sara"));

    // The search icon does the same.
    other->setFocus();
    second->searchAction()->trigger();
    QVERIFY(second->hasFocus());
}

// The test class is declared in this .cpp, so the moc file included below is needed for its slots
// and signals to link.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
