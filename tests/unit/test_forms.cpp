// The three menu forms as uic builds them: the screens' code reaches every
// widget through these names and relies on this order, these texts and ranges.

#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>

#include "ui_helpform.h"
#include "ui_mainform.h"
#include "ui_settingswidget.h"

namespace {

// The size every form must have straight after setupUi(), and the one checkStretches() puts back
// when it is done.
const QSize screenSize(800, 480);
// Compared with the widgets' style sheets as whole strings, so the spaces count as much as the
// colours.
const QString panelStyle = QStringLiteral("background-color: rgba( 255,255, 255, 20%);");
const QString clearStyle = QStringLiteral("background-color: rgba( 255,255, 255, 0%);");

// One pointer member of a generated form class: its name, where it sits in
// the object (declaration order) and what it points to.
struct Member {
    QString name;
    // Address of the pointer member itself, not of the object it points to; checkDeclarations()
    // compares these to learn the declaration order.
    quintptr address;
    QObject *object;
};

// A form starts at the handset's size and takes whatever size its screen has: scaled to a
// desktop screen the design is wider than 5:3 or taller, and its layout fills it.
void checkStretches(QWidget &form)
{
    // QWIDGETSIZE_MAX is Qt's default maximum, so this says that the form sets no upper limit of
    // its own.
    QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(form.minimumSize().width() <= screenSize.width() && form.minimumSize().height() <= screenSize.height());
    // 864 x 486 is 16:9, about 1.78, against 1.67 for 800 x 480. resize() clamps to the minimum
    // and maximum sizes, so reading the size back shows that neither limit got in the way.
    form.resize(864, 486);
    QCOMPARE(form.size(), QSize(864, 486));
    form.resize(screenSize);
}

// Spells a member's name once and takes from it the name as text, the address of the pointer and
// the pointer's value, so that the three can't drift apart.
#define MEMBER(ui, m) Member{QStringLiteral(#m), reinterpret_cast<quintptr>(&(ui).m), (ui).m}

// Listed in the order of the generated class, since checkDeclarations() wants rising addresses.
// The layout comes first and seven widgets follow; their order here is also the expected order of
// children and of layout items.
QVector<Member> members(Ui_mainForm &ui)
{
    return {MEMBER(ui, verticalLayout), MEMBER(ui, lbutton1),   MEMBER(ui, lbutton2),
            MEMBER(ui, lbutton3),       MEMBER(ui, audioCheck), MEMBER(ui, musicCheck),
            MEMBER(ui, helpButton),     MEMBER(ui, quitButton)};
}

// 39 members: three layouts and 36 widgets. Without the layouts, the first 33 names are the grid's
// items and the last three the buttons, which settingsFormOrder() relies on when it splits the
// list. A widget added to the form has to be entered here at its declared place.
QVector<Member> members(Ui_settingsWidget &ui)
{
    return {MEMBER(ui, verticalLayout), MEMBER(ui, gridLayout),       MEMBER(ui, sEngine),
            MEMBER(ui, label_5),        MEMBER(ui, sBreak),           MEMBER(ui, label_6),
            MEMBER(ui, sMassPos),       MEMBER(ui, label_11),         MEMBER(ui, sRollInf),
            MEMBER(ui, label_2),        MEMBER(ui, sSusStiffF),       MEMBER(ui, label_3),
            MEMBER(ui, label_9),        MEMBER(ui, label_14),         MEMBER(ui, sSusDampF),
            MEMBER(ui, sSusLengthF),    MEMBER(ui, sSusCompF),        MEMBER(ui, label_15),
            MEMBER(ui, label_4),        MEMBER(ui, sMass),            MEMBER(ui, label),
            MEMBER(ui, sFrictionF),     MEMBER(ui, label_13),         MEMBER(ui, sFrictionR),
            MEMBER(ui, label_12),       MEMBER(ui, label_17),         MEMBER(ui, label_16),
            MEMBER(ui, label_18),       MEMBER(ui, sSusStiffR),       MEMBER(ui, sSusDampR),
            MEMBER(ui, sSusLengthR),    MEMBER(ui, sSusCompR),        MEMBER(ui, label_10),
            MEMBER(ui, label_7),        MEMBER(ui, label_8),          MEMBER(ui, horizontalLayout),
            MEMBER(ui, backButton),     MEMBER(ui, defaultsButton),   MEMBER(ui, applyButton)};
}

QVector<Member> members(Ui_helpForm &ui)
{
    return {MEMBER(ui, verticalLayout), MEMBER(ui, textBrowser), MEMBER(ui, closeButton)};
}

#undef MEMBER

// An object without a name gives an empty string rather than being skipped, so an unexpected extra
// child still makes a comparison of lists fail.
QStringList namesOf(const QObjectList &objects)
{
    QStringList names;
    for (const QObject *o : objects)
        names << o->objectName();
    return names;
}

// With widgetsOnly set, the layouts drop out and each object is dereferenced, so the pointers must
// have passed checkDeclarations() first. Without it only the stored names are read.
QStringList namesOf(const QVector<Member> &list, bool widgetsOnly)
{
    QStringList names;
    for (const Member &m : list)
        if (!widgetsOnly || m.object->isWidgetType())
            names << m.name;
    return names;
}

// Each member points to the object of its name, and the members stand in the
// class in the listed order.
void checkDeclarations(const QVector<Member> &list)
{
    for (int i = 0; i < list.size(); ++i) {
        // Comes before the name check, which would dereference a null pointer.
        QVERIFY2(list[i].object, qPrintable(list[i].name));
        QCOMPARE(list[i].object->objectName(), list[i].name);
        // Comparing neighbours is enough: if each address is above the one before, the whole list
        // is in order. The first entry has nothing to compare with.
        if (i > 0)
            QVERIFY2(list[i - 1].address < list[i].address, qPrintable(list[i].name));
    }
}

// Names in layout order, which may differ from the order of creation. An item is a widget, a
// nested layout or a spacer; the spacer gets a mark of its own so that a stray one shows up in the
// compared list.
QStringList itemNames(const QLayout *layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget())
            names << item->widget()->objectName();
        else if (item->layout())
            names << item->layout()->objectName();
        else
            names << QStringLiteral("<spacer>");
    }
    return names;
}

// The exact run-time class. A qobject_cast would also accept a subclass, and these tests want the
// very class the form names.
QString className(const QObject *o)
{
    return QString::fromLatin1(o->metaObject()->className());
}

// Sees which strings the forms hand to the translation call, and under
// which context, without changing any of them.
class RecordingTranslator : public QTranslator
{
public:
    // Notes the lookup and returns a null string, which tells Qt that this translator has nothing;
    // Qt then falls back on the source text. Repeated texts are noted each time, so "Stiffness" on
    // two labels gives two entries.
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        lookups << qMakePair(QString::fromUtf8(context), QString::fromUtf8(sourceText));
        return QString();
    }
    // A QTranslator with no file loaded calls itself empty, and installTranslator() reports
    // failure for an empty one. Without this override the QVERIFY around the installation would
    // fail.
    bool isEmpty() const override { return false; }

    // Mutable because translate() is const in the base class but has to add to the list.
    mutable QVector<QPair<QString, QString>> lookups;
};

// The Ui_ object is a local that dies on return; that is harmless, as it holds only pointers,
// while the layouts and widgets belong to the returned widget and go with it.
std::unique_ptr<QWidget> buildForm(const QString &form)
{
    auto widget = std::make_unique<QWidget>();
    if (form == QLatin1String("mainForm")) {
        Ui_mainForm ui;
        ui.setupUi(widget.get());
    } else if (form == QLatin1String("settingsWidget")) {
        Ui_settingsWidget ui;
        ui.setupUi(widget.get());
    } else {
        // Any name other than the two above lands here, so a mistyped form name in a data row
        // builds the help form.
        Ui_helpForm ui;
        ui.setupUi(widget.get());
    }
    return widget;
}

} // namespace

// A slot ending in _data fills the table for the test of the same name, which then runs once for
// each row. Tests build their forms afresh and share no widgets, so rows may be added or reordered
// without one affecting another.
class FormsTest : public QObject
{
    Q_OBJECT

private slots:
    void translatedTexts_data();
    void translatedTexts();

    void mainFormWindow();
    void mainFormOrder();
    void mainFormWidgets_data();
    void mainFormWidgets();

    void settingsFormWindow();
    void settingsFormOrder();
    void settingsGrid_data();
    void settingsGrid();
    void settingsSliders_data();
    void settingsSliders();
    void settingsButtons_data();
    void settingsButtons();

    void helpFormWidgets();
    void helpDocumentStyle();
    void helpParagraphs_data();
    void helpParagraphs();
};

// Every visible text goes through translation under its form's context;
// style sheets do not.
void FormsTest::translatedTexts_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("texts");

    // Window title plus the texts of the seven widgets. The order within a list is free, because
    // the test sorts both sides, but the number of repeats is not.
    QTest::newRow("main menu") << "mainForm"
                               << QStringList{"Tarvola", "Track 1", "Track 2", "Track 3",
                                              "Audio", "Music",   "Help",    "Exit Game"};
    // 22 strings: the window title, 18 labels and three buttons. Front and rear use the same
    // words, so five of the texts stand here twice, and each copy must be looked up once.
    QTest::newRow("car settings")
        << "settingsWidget"
        << QStringList{"Tuning",        "Engine Power",    "Breaking power",  "Mass Position",
                       "Wheel RollInfluence", "Stiffness", "Damping",         "Length",
                       "Compression",   "Mass",            "Wheel  Friction", "Wheel  Friction",
                       "Stiffness",     "Damping",         "Length",          "Compression",
                       "General",       "Front",           "Rear",            "Back to Menu",
                       "Defaults",      "Apply"};
    // The whole help document is one translatable string.
    QTest::newRow("help") << "helpForm" << QStringList{"Help", "<rich text>", "Close"};
}

void FormsTest::translatedTexts()
{
    QFETCH(QString, form);
    QFETCH(QStringList, texts);

    RecordingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Installing it makes the application ask for its own layout direction.
    translator.lookups.clear();
    // The texts are looked up while setupUi() runs, so the translator has to be installed before
    // the form is built. It is removed right after, before the results are examined.
    const std::unique_ptr<QWidget> widget = buildForm(form);
    QCoreApplication::removeTranslator(&translator);

    QStringList seen;
    for (const auto &lookup : qAsConst(translator.lookups)) {
        // A lookup under any other context fails here, such as one made by Qt itself while the
        // form is being built.
        QCOMPARE(lookup.first, form);
        // The help document is far too long to list in the table, so any rich text is reduced to a
        // marker; helpParagraphs() checks its words.
        seen << (Qt::mightBeRichText(lookup.second) ? QStringLiteral("<rich text>") : lookup.second);
    }
    // The lookups come in the order the generated code makes them, which is of no interest here.
    // Sorting, unlike a set, keeps the repeated texts.
    seen.sort();
    texts.sort();
    QCOMPARE(seen, texts);
}

void FormsTest::mainFormWindow()
{
    QWidget form;
    Ui_mainForm ui;
    ui.setupUi(&form);

    QCOMPARE(form.objectName(), QStringLiteral("mainForm"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tarvola"));
    QCOMPARE(form.size(), screenSize);
    checkStretches(form);
    // A style sheet on the form would be applied to its children as well and mix with the sheets
    // of the single buttons.
    QCOMPARE(form.styleSheet(), QString());
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(form.layout(), static_cast<QLayout *>(ui.verticalLayout));
    QCOMPARE(className(ui.verticalLayout), QStringLiteral("QVBoxLayout"));

    // A form that already has a name keeps it.
    QWidget named;
    named.setObjectName(QStringLiteral("menu"));
    Ui_mainForm other;
    other.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("menu"));
}

void FormsTest::mainFormOrder()
{
    QWidget form;
    Ui_mainForm ui;
    ui.setupUi(&form);
    const QVector<Member> list = members(ui);

    checkDeclarations(list);
    // A failing check inside the helper returns from the helper only. Without this test the code
    // would go on and namesOf() could dereference a null member.
    if (QTest::currentTestFailed())
        return;
    // The menu's children, in the order they were made, are exactly the form's members.
    QCOMPARE(namesOf(form.children()), namesOf(list, false));
    // The layout is a child of the form but not an item of itself, so this list is the previous
    // one without its first name.
    QCOMPARE(itemNames(ui.verticalLayout), namesOf(list, true));
}

void FormsTest::mainFormWidgets_data()
{
    // Position in the vertical layout, counted from the top, and not the position in the member
    // list, where the layout itself comes first.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("styleSheet");

    const QString button = QStringLiteral("QPushButton");
    const QString box = QStringLiteral("QCheckBox");
    // This sheet ends in a line break and the other two track buttons' sheets do not; as the whole
    // string is compared, the difference has to be kept here.
    QTest::newRow("lbutton1") << 0 << "lbutton1" << button << "Track 1" << panelStyle + QLatin1Char('\n');
    QTest::newRow("lbutton2") << 1 << "lbutton2" << button << "Track 2" << panelStyle;
    QTest::newRow("lbutton3") << 2 << "lbutton3" << button << "Track 3" << panelStyle;
    QTest::newRow("audioCheck") << 3 << "audioCheck" << box << "Audio" << clearStyle;
    QTest::newRow("musicCheck") << 4 << "musicCheck" << box << "Music" << clearStyle;
    QTest::newRow("helpButton") << 5 << "helpButton" << button << "Help" << panelStyle;
    QTest::newRow("quitButton") << 6 << "quitButton" << button << "Exit Game" << panelStyle;
}

void FormsTest::mainFormWidgets()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, styleSheet);

    QWidget form;
    Ui_mainForm ui;
    ui.setupUi(&form);

    // Seven items for seven widgets leave no room for a spacer, which the loop over the rows would
    // never visit.
    QCOMPARE(ui.verticalLayout->count(), 7);
    QLayoutItem *item = ui.verticalLayout->itemAt(index);
    QVERIFY(item && item->widget());
    // QAbstractButton is the common base of push buttons and check boxes, so one test can read the
    // text of both; the exact class is checked against `kind` below.
    auto *button = qobject_cast<QAbstractButton *>(item->widget());
    QVERIFY(button);
    QCOMPARE(button->objectName(), name);
    QCOMPARE(className(button), kind);
    QCOMPARE(button->parentWidget(), &form);
    QCOMPARE(button->text(), text);
    QCOMPARE(button->styleSheet(), styleSheet);
    QCOMPARE(ui.verticalLayout->stretch(index), 0);
    // No alignment flags means that the widget fills its cell. Any flag would shrink it to its
    // size hint and leave a narrow button in a wide window.
    QCOMPARE(item->alignment(), Qt::Alignment());
    // The panels take their look from the style sheet alone.
    QVERIFY(!button->testAttribute(Qt::WA_SetFont));
    // 0 x 0 is Qt's default and means that no minimum was set, so the layout goes by the widget's
    // own size hints.
    QCOMPARE(button->minimumSize(), QSize(0, 0));
    // The cast gives null for the push buttons, which skip these checks. The form leaves both
    // boxes unchecked; a different state at run time has to come from other code.
    if (auto *box = qobject_cast<QCheckBox *>(button)) {
        QVERIFY(!box->isTristate());
        QCOMPARE(box->checkState(), Qt::Unchecked);
    }
}

void FormsTest::settingsFormWindow()
{
    QWidget form;
    Ui_settingsWidget ui;
    ui.setupUi(&form);

    QCOMPARE(form.objectName(), QStringLiteral("settingsWidget"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Tuning"));
    QCOMPARE(form.size(), screenSize);
    checkStretches(form);

    // Only the size differs from the default font, and every widget inherits it.
    QVERIFY(form.testAttribute(Qt::WA_SetFont));
    QCOMPARE(form.font().pointSize(), 12);
    QCOMPARE(form.font().family(), QApplication::font().family());
    // One label and one button, from the two inner layouts, stand for the rest: a font set on the
    // form passes down to children that set none.
    QCOMPARE(ui.label_5->font().pointSize(), 12);
    QCOMPARE(ui.applyButton->font().pointSize(), 12);

    QCOMPARE(form.layout(), static_cast<QLayout *>(ui.verticalLayout));
    QCOMPARE(className(ui.verticalLayout), QStringLiteral("QVBoxLayout"));
    QCOMPARE(className(ui.gridLayout), QStringLiteral("QGridLayout"));
    QCOMPARE(className(ui.horizontalLayout), QStringLiteral("QHBoxLayout"));
    QCOMPARE(itemNames(ui.verticalLayout), (QStringList{"gridLayout", "horizontalLayout"}));
    QCOMPARE(ui.verticalLayout->stretch(0), 0);
    QCOMPARE(ui.verticalLayout->stretch(1), 0);

    // Seven rows by six columns; row 2 and the cells beside the headings stay empty.
    QCOMPARE(ui.gridLayout->rowCount(), 7);
    QCOMPARE(ui.gridLayout->columnCount(), 6);
    // Three headings plus five full rows of six cells: 3 + 30 = 33.
    QCOMPARE(ui.gridLayout->count(), 33);
    for (int column = 0; column < 6; ++column)
        QVERIFY2(!ui.gridLayout->itemAtPosition(2, column), qPrintable(QString::number(column)));
    // The headings stand in columns 0, 2 and 4, each above the labels of its group, and the cells
    // over the sliders are empty.
    for (int column : {1, 3, 5})
        QVERIFY2(!ui.gridLayout->itemAtPosition(0, column), qPrintable(QString::number(column)));
}

void FormsTest::settingsFormOrder()
{
    QWidget form;
    Ui_settingsWidget ui;
    ui.setupUi(&form);
    const QVector<Member> list = members(ui);

    checkDeclarations(list);
    if (QTest::currentTestFailed())
        return;

    // Widgets are made in member order (and so take focus in that order); the
    // two inner layouts belong to the outer one.
    QStringList expected{QStringLiteral("verticalLayout")};
    // The outer layout and 36 widgets. The grid and the button row are missing from the form's
    // children because a nested layout becomes a child of the layout it is added to, while the
    // widgets in it still belong to the form.
    expected << namesOf(list, true);
    QCOMPARE(namesOf(form.children()), expected);
    QCOMPARE(namesOf(ui.verticalLayout->children()), (QStringList{"gridLayout", "horizontalLayout"}));

    const QStringList widgets = namesOf(list, true);
    // The grid's items in the order they were added, not by row and column: the sliders' and
    // labels' cells are checked in settingsGrid().
    QCOMPARE(itemNames(ui.gridLayout), widgets.mid(0, 33));
    QCOMPARE(itemNames(ui.horizontalLayout), widgets.mid(33));

    // Starts at the first widget and follows the chain for the other 35. Labels are in the chain
    // as well, even though the Tab key passes over them, so every name is expected. A tab order
    // set in the form would break this walk.
    QWidget *next = ui.sEngine;
    for (const QString &name : widgets.mid(1)) {
        next = next->nextInFocusChain();
        QCOMPARE(next->objectName(), name);
    }
}

void FormsTest::settingsGrid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text"); // null for a slider

    // A null string marks a slider's row in the table and steers settingsGrid() into its slider
    // branch, so it must stay default-constructed.
    const QString slider;
    const struct {
        const char *name;
        int row;
        int column;
        QString text;
    } cells[] = {
        {"label_10", 0, 0, "General"},         {"label_7", 0, 2, "Front"},
        {"label_8", 0, 4, "Rear"},             {"label_4", 1, 0, "Mass"},
        {"sMass", 1, 1, slider},               {"label", 1, 2, "Wheel  Friction"},
        {"sFrictionF", 1, 3, slider},          {"label_13", 1, 4, "Wheel  Friction"},
        {"sFrictionR", 1, 5, slider},          {"label_5", 3, 0, "Engine Power"},
        {"sEngine", 3, 1, slider},             {"label_3", 3, 2, "Stiffness"},
        {"sSusStiffF", 3, 3, slider},          {"label_12", 3, 4, "Stiffness"},
        {"sSusStiffR", 3, 5, slider},          {"label_6", 4, 0, "Breaking power"},
        {"sBreak", 4, 1, slider},              {"label_9", 4, 2, "Damping"},
        {"sSusDampF", 4, 3, slider},           {"label_17", 4, 4, "Damping"},
        {"sSusDampR", 4, 5, slider},           {"label_11", 5, 0, "Mass Position"},
        {"sMassPos", 5, 1, slider},            {"label_14", 5, 2, "Length"},
        {"sSusLengthF", 5, 3, slider},         {"label_16", 5, 4, "Length"},
        {"sSusLengthR", 5, 5, slider},         {"label_2", 6, 0, "Wheel RollInfluence"},
        {"sRollInf", 6, 1, slider},            {"label_15", 6, 2, "Compression"},
        {"sSusCompF", 6, 3, slider},           {"label_18", 6, 4, "Compression"},
        {"sSusCompR", 6, 5, slider},
    };
    // The widget's name also serves as the row's name, so a failure says which cell is wrong.
    for (const auto &cell : cells)
        QTest::newRow(cell.name) << cell.name << cell.row << cell.column << cell.text;
}

void FormsTest::settingsGrid()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);

    QWidget form;
    Ui_settingsWidget ui;
    ui.setupUi(&form);

    // Searching direct children is enough, although the widget sits in a nested layout: layouts
    // never become the parents of widgets.
    auto *widget = form.findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(widget);
    const int index = ui.gridLayout->indexOf(widget);
    // indexOf() gives -1 for a widget that is not in this layout, such as one moved to the button
    // row.
    QVERIFY(index >= 0);
    // Starting values that no row expects, so a position left unwritten can't pass for a real one.
    int r = -1, c = -1, rowSpan = 0, columnSpan = 0;
    ui.gridLayout->getItemPosition(index, &r, &c, &rowSpan, &columnSpan);
    QCOMPARE(r, row);
    QCOMPARE(c, column);
    QCOMPARE(rowSpan, 1);
    QCOMPARE(columnSpan, 1);
    QCOMPARE(ui.gridLayout->itemAt(index)->alignment(), Qt::Alignment());

    // Tests for null and not for empty, so a label that is meant to be blank could still be listed
    // with "" as its text.
    if (text.isNull()) {
        QCOMPARE(className(widget), QStringLiteral("QSlider"));
        // Sliders take the odd columns, right of their labels.
        QCOMPARE(column % 2, 1);
    } else {
        QCOMPARE(className(widget), QStringLiteral("QLabel"));
        // The cast relies on the class name compared just before.
        QCOMPARE(static_cast<QLabel *>(widget)->text(), text);
        QCOMPARE(column % 2, 0);
    }
}

void FormsTest::settingsSliders_data()
{
    QTest::addColumn<QString>("name");
    // A QSlider clamps its value to its range, so these limits decide what the tuning screen can
    // show: 6000 given to sMass would become 5000.
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QSize>("minimumSize");

    // Used for the general column as well as the front one: 130 pixels wide at least, no least
    // height. The rear sliders also ask for a height of 20.
    const QSize front(130, 0);
    const QSize rear(130, 20);
    QTest::newRow("sMass") << "sMass" << 1 << 5000 << front;
    QTest::newRow("sEngine") << "sEngine" << 100 << 20000 << front;
    QTest::newRow("sBreak") << "sBreak" << 10 << 10000 << front;
    // The only range that goes below zero; code that takes a slider's value as unsigned or as an
    // index would fail on -1.
    QTest::newRow("sMassPos") << "sMassPos" << -1 << 4 << front;
    QTest::newRow("sRollInf") << "sRollInf" << 0 << 3 << front;
    QTest::newRow("sFrictionF") << "sFrictionF" << 0 << 4000 << front;
    QTest::newRow("sSusStiffF") << "sSusStiffF" << 0 << 40 << front;
    QTest::newRow("sSusDampF") << "sSusDampF" << 0 << 40 << front;
    QTest::newRow("sSusLengthF") << "sSusLengthF" << 0 << 10 << front;
    QTest::newRow("sSusCompF") << "sSusCompF" << 0 << 20 << front;
    QTest::newRow("sFrictionR") << "sFrictionR" << 0 << 4000 << rear;
    QTest::newRow("sSusStiffR") << "sSusStiffR" << 0 << 40 << rear;
    QTest::newRow("sSusDampR") << "sSusDampR" << 0 << 40 << rear;
    QTest::newRow("sSusLengthR") << "sSusLengthR" << 0 << 10 << rear;
    QTest::newRow("sSusCompR") << "sSusCompR" << 0 << 20 << rear;
}

void FormsTest::settingsSliders()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QSize, minimumSize);

    QWidget form;
    Ui_settingsWidget ui;
    ui.setupUi(&form);

    auto *slider = form.findChild<QSlider *>(name, Qt::FindDirectChildrenOnly);
    QVERIFY(slider);
    // A QSlider is vertical unless told otherwise, so the form has to set this for each one.
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->singleStep(), 1);
    // Applies to the short ranges too: on sMassPos, from -1 to 4, a single page step crosses the
    // whole range and stops at the end.
    QCOMPARE(slider->pageStep(), 10);
    QCOMPARE(slider->minimumSize(), minimumSize);
    QCOMPARE(slider->styleSheet(), QString());
}

void FormsTest::settingsButtons_data()
{
    // Position from the left in the button row.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("backButton") << 0 << "backButton" << "Back to Menu";
    QTest::newRow("defaultsButton") << 1 << "defaultsButton" << "Defaults";
    QTest::newRow("applyButton") << 2 << "applyButton" << "Apply";
}

void FormsTest::settingsButtons()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, text);

    QWidget form;
    Ui_settingsWidget ui;
    ui.setupUi(&form);

    // Exactly the three buttons, with no spacer between them; together with equal stretch and no
    // alignment this lets them share the whole width.
    QCOMPARE(ui.horizontalLayout->count(), 3);
    QLayoutItem *item = ui.horizontalLayout->itemAt(index);
    QVERIFY(item && item->widget());
    QCOMPARE(item->widget()->objectName(), name);
    QCOMPARE(className(item->widget()), QStringLiteral("QPushButton"));
    QCOMPARE(static_cast<QPushButton *>(item->widget())->text(), text);
    // The button row is a nested layout, but its buttons are still children of the form.
    QCOMPARE(item->widget()->parentWidget(), &form);
    QCOMPARE(ui.horizontalLayout->stretch(index), 0);
    QCOMPARE(item->alignment(), Qt::Alignment());
}

void FormsTest::helpFormWidgets()
{
    QWidget form;
    Ui_helpForm ui;
    ui.setupUi(&form);
    const QVector<Member> list = members(ui);

    QCOMPARE(form.objectName(), QStringLiteral("helpForm"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Help"));
    QCOMPARE(form.size(), screenSize);
    checkStretches(form);

    checkDeclarations(list);
    if (QTest::currentTestFailed())
        return;
    // Three objects: the layout, the text and the button. The scroll bars and the viewport belong
    // to the text browser and don't appear here.
    QCOMPARE(namesOf(form.children()), namesOf(list, false));
    QCOMPARE(form.layout(), static_cast<QLayout *>(ui.verticalLayout));
    QCOMPARE(className(ui.verticalLayout), QStringLiteral("QVBoxLayout"));
    QCOMPARE(itemNames(ui.verticalLayout), namesOf(list, true));
    // The two items are the text and the button, as the comparison of names above has already
    // established.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(ui.verticalLayout->stretch(i), 0);
        QCOMPARE(ui.verticalLayout->itemAt(i)->alignment(), Qt::Alignment());
    }

    // The player may scroll the text but not change it.
    QCOMPARE(className(ui.textBrowser), QStringLiteral("QTextBrowser"));
    QVERIFY(ui.textBrowser->isReadOnly());
    // Checks the interaction flags apart from the read-only property, because flags set directly
    // could allow typing again.
    QVERIFY(!(ui.textBrowser->textInteractionFlags() & Qt::TextEditable));
    QCOMPARE(ui.textBrowser->styleSheet(), QString());

    QCOMPARE(className(ui.closeButton), QStringLiteral("QPushButton"));
    QCOMPARE(ui.closeButton->text(), QStringLiteral("Close"));
    // The only minimum size among the forms' buttons that is checked to be other than zero; it
    // counts toward the form's own minimum, which checkStretches() wants within 800 x 480.
    QCOMPARE(ui.closeButton->minimumSize(), QSize(150, 30));
    QCOMPARE(ui.closeButton->styleSheet(), QString());
}

// Every paragraph sits flush, with no gaps between lines, in Ubuntu 11 pt.
void FormsTest::helpDocumentStyle()
{
    QWidget form;
    Ui_helpForm ui;
    ui.setupUi(&form);
    const QTextDocument *doc = ui.textBrowser->document();

    // The seventeen paragraphs of the help, the lines about the computer's keys and the map, the one
    // about game controllers, the one about which tilt sensor steers, the one about the touch
    // screen's pedals, the fresh start, the pause, the menus by controller, and the lines on laps.
    QCOMPARE(doc->blockCount(), 40);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Block numbers start at 0. Adding one makes the message name the same paragraph as the
        // rows of helpParagraphs().
        const QByteArray where = QByteArray::number(block.blockNumber() + 1);
        const QTextBlockFormat format = block.blockFormat();
        QVERIFY2(format.topMargin() == 0 && format.bottomMargin() == 0, where);
        QVERIFY2(format.leftMargin() == 0 && format.rightMargin() == 0, where);
        QVERIFY2(format.indent() == 0 && format.textIndent() == 0, where);
        // The lines that look like lists are ordinary paragraphs with a typed dash.
        QVERIFY2(!block.textList(), where);
        // A fragment is a run of characters in one format. An empty paragraph has none, so only
        // its block format is checked.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat chars = it.fragment().charFormat();
            // The family the document asks for, not the one used for drawing, so the test doesn't
            // depend on Ubuntu being installed.
            QCOMPARE(chars.fontFamily(), QStringLiteral("Ubuntu"));
            QCOMPARE(chars.fontPointSize(), 11.0);
            QVERIFY2(!chars.fontItalic(), where);
        }
    }
}

void FormsTest::helpParagraphs_data()
{
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bold"); // the bold run, which always leads its paragraph

    const struct {
        const char *text;
        const char *bold;
    } paragraphs[] = {
        {"Tarvola is the basic racing game for Maemo. It is written using Qt, OpenGL and Bullet "
         "physics engine.",
         "Tarvola"},
        {"", ""},
        {"How to play:", "How to play:"},
        {"", ""},
        {"Select track from main menu. Tune up your car in next window and press \"Apply\" for "
         "racing. To return touch screen in the game and press \"Close\". ",
         ""},
        {"", ""},
        {"Keys:", "Keys:"},
        {"", ""},
        {"w - forward", "w"},
        {"p - break", "p"},
        {"rotation - steering", "rotation"},
        {"r - resets track", "r"},
        {"", ""},
        {"Tips:", "Tips:"},
        {"Disable music to improve game running speed", ""},
        {"", ""},
        {"", ""},
        // After the two closing empty paragraphs: the keys of a computer's keyboard.
        {"Left/Right, a/d - steering on a computer without a tilt sensor", "Left/Right, a/d"},
        {"Up - forward, as w", "Up"},
        {"Down, s - brake; held at a stop, drive backwards", "Down, s"},
        {"u - put an overturned truck back on its wheels", "u"},
        {"m - hide or show the map of the track", "m"},
        {"g - show or hide the ghost of the track's record lap", "g"},
        {"Escape - close the race, leave the settings or this help", "Escape"},
        {"Return, Enter - press the focused button", "Return, Enter"},
        {"F11 - full screen or a window", "F11"},
        {"Game controller - left stick steers with the keys, right trigger or A forward, left trigger or X "
         "brake and reverse, Y resets track, Back starts afresh, Start pauses and goes on, B leaves the race",
         "Game controller"},
        // Which tilt sensor steers, and when the keys do.
        {"Tilt sensor - the handset's; without it a phone's or tablet's accelerometer (Industrial I/O); "
         "without either, a game controller's motion sensor, tilted as the handset; without any, the keys",
         "Tilt sensor"},
        {"Touch screen - the pedals appear at the first touch: drive at the lower right, brake and reverse at "
         "the left, the arrows beside it steer where no tilt sensor does, r and u as the keys, the ring arrow "
         "starts afresh, the button at the top left pauses; a touch elsewhere shows or hides Close",
         "Touch screen"},
        {"Backspace - start afresh: the truck, the crates and the lap back at the start, with the count again",
         "Backspace"},
        {"Space, Pause - pause the race; Space goes on, Escape leaves. A race also pauses by itself when its "
         "window loses the focus or is hidden, and waits for Space; the pause screen lists the race's laps",
         "Space, Pause"},
        {"In the menus - a game controller's D-pad or left stick moves, left/right set a slider, A presses, "
         "B goes back",
         "In the menus"},
        {"", ""},
        // How a lap counts, and what the best lap, the record and the ghost are.
        {"Laps:", "Laps:"},
        {"A race starts with 3, 2, 1, go: the truck is held until go, and the lap clock starts at go.", ""},
        {"A lap counts when the truck has passed every gate along the road in order, then the start. The map "
         "marks the gates: orange ahead, green passed, magenta missed; a gate missed loses the lap.",
         ""},
        {"best - the fastest lap of this race", "best"},
        {"record - the fastest lap ever driven on the track, kept between runs with its tuning; at each gate "
         "the time against it shows for 3 s, green when ahead, red when behind",
         "record"},
        {"ghost - a see-through truck driving the record lap beside yours, touching nothing", "ghost"},
        {"Each track's last raced tuning is kept and shown when the track is chosen again; Defaults brings "
         "the defaults back.",
         ""},
    };
    // The number comes from the place in the table, so entries must stand in document order, the
    // empty paragraphs included. Leaving one out shifts every later row and makes them all fail.
    int number = 0;
    for (const auto &p : paragraphs) {
        ++number;
        QTest::addRow("paragraph %d", number) << number << p.text << p.bold;
    }
}

void FormsTest::helpParagraphs()
{
    QFETCH(int, paragraph);
    QFETCH(QString, text);
    QFETCH(QString, bold);

    QWidget form;
    Ui_helpForm ui;
    ui.setupUi(&form);

    // The rows count from 1 and the document from 0: paragraph 9, "w - forward", is block 8. A
    // number past the end gives an invalid block, caught by the next line.
    const QTextBlock block = ui.textBrowser->document()->findBlockByNumber(paragraph - 1);
    QVERIFY(block.isValid());
    QCOMPARE(block.text(), text);

    QString boldRun;
    bool plainSeen = false;
    // Bold text may come in several fragments if another part of the format changes, so the pieces
    // are joined. For "w - forward" the first fragment gives "w" and the rest, " - forward", sets
    // plainSeen.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int weight = fragment.charFormat().fontWeight();
        if (weight > QFont::Normal) {
            // Bold after plain text is an error: the bold run has to be one piece at the start of
            // the paragraph.
            QVERIFY2(!plainSeen, qPrintable(fragment.text()));
            boldRun += fragment.text();
        } else {
            // Catches weights below normal, which the branch above lets through.
            QCOMPARE(weight, int(QFont::Normal));
            plainSeen = true;
        }
    }
    // Where the table gives "" no fragment may be bold; for a heading such as "Keys:" the run is
    // the whole paragraph.
    QCOMPARE(boldRun, bold);
}

// Creates a QApplication, without which no QWidget can be built.
QTEST_MAIN(FormsTest)
#include "test_forms.moc"
