#include "QStringPrinter.h"

#include "InkContrast.h"

#include "LookController.h"
#include "Registry.h"
#include "uDataFolders.h"
#include "WindowsFacts.h"
#include "dmApplication.h"
#include "fLogin.h"
#include "GridDrawing.h"
#include "fMain.h"
#include "fOptions.h"
#include "qelSettings.h"
#include "uConstants.h"
#include "uImageEx.h"
#include "uSkins.h"
#include "widgets/FlowPanel.h"
#include "widgets/GizmoHeader.h"
#include "widgets/ImageManifest.h"
#include "widgets/ReadableColor.h"
#include "widgets/Ribbon.h"
#include "widgets/TaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QPainter>
#include <QDir>
#include <QIcon>
#include <QLabel>
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTreeWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QHeaderView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {
namespace {

TEST(SkinNamesTest, DisplayAndInternalNames)
{
    const struct {
        const char *internal;
        const char *display;
    } cases[] = {
        {"Office2010Blue", "Office 2010 Blue"},
        {"Office2007Black", "Office 2007 Black"},
        {"Xmas2008Blue", "Winter Holiday"},
        {"xmas2008blue", "Winter Holiday"},
        {"Summer2008", "Summer"},
        {"LondonLiquidSky", "London Liquid Sky"},
        {"Caramel", "Caramel"},
        {"My2008Skin", "My 2008 Skin"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.internal);
        EXPECT_EQ(GetSkinDisplayName(entry.internal), entry.display);
        // Back to the internal name, in the substitution table's spelling.
        EXPECT_EQ(GetSkinInternalName(entry.display).toLower(), QString(entry.internal).toLower());
    }
    EXPECT_EQ(GetSkinInternalName("winter holiday"), "Xmas2008Blue");
    EXPECT_EQ(GetSkinInternalName("  Office  2010 Blue "), "Office2010Blue");
}

TEST(SkinNamesTest, SeasonalSkinOncePerSeasonAndYear)
{
    const struct {
        QDate today;
        const char *forced;  // "" when the stored skin stays
        const char *setting;
    } cases[] = {
        {QDate(2010, 12, 1), "Xmas2008Blue", "ChristmasDefaulted2010"},
        {QDate(2011, 6, 30), "Summer2008", "SummerDefaulted2011"},
        {QDate(2011, 7, 1), "Summer2008", "SummerDefaulted2011"},
        {QDate(2012, 2, 14), "Valentine", "ValentineDefaulted2012"},
        {QDate(2013, 10, 31), "Pumpkin", "HalloweenDefaulted2013"},
        {QDate(2014, 3, 1), "Springtime", "SpringDefaulted2014"},
        {QDate(2014, 4, 30), "Springtime", "SpringDefaulted2014"},
        {QDate(2012, 2, 13), "", ""},
        {QDate(2013, 10, 30), "", ""},
        {QDate(2015, 5, 20), "", ""},
        {QDate(2008, 12, 24), "", ""},
        {QDate(2008, 10, 31), "", ""},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.today.toString(Qt::ISODate).toStdString());
        TRegistry().DeleteKey("Software\\SkinsTest");
        TqelSettings settings;
        settings.SetKeyPath("Software\\SkinsTest\\");
        const QString forced = QString::fromLatin1(entry.forced);
        const QString expected = forced.isEmpty() ? QStringLiteral("Caramel") : forced;
        EXPECT_EQ(ApplySeasonalSkin(settings, entry.today, "Caramel"), expected);
        if (forced.isEmpty())
            continue;
        EXPECT_TRUE(settings.GetBoolean(entry.setting, false));
        EXPECT_EQ(settings.GetString("InterfaceSkin", ""), forced);
        // The same season of the same year is not forced again.
        EXPECT_EQ(ApplySeasonalSkin(settings, entry.today, "Caramel"), "Caramel");
    }
}

TEST(SkinNamesTest, DisabledImageIsBlendedAndGrey)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 0));
    const QImage blended = DisabledImage(image, true);
    EXPECT_EQ(blended.pixel(0, 0), qRgba(qGray(255, 0, 0), qGray(255, 0, 0), qGray(255, 0, 0), 180));
    EXPECT_EQ(qAlpha(blended.pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(DisabledImage(image, false).pixel(0, 0)), 255);
}

// The real main window, started without a server (the seams of the
// main-window tests), on a day of no season unless a test sets one.
class SkinsTest : public ::testing::Test {
protected:
    SkinsTest()
        : m_answerer([](const TaskDialog &) -> std::optional<TaskDialogResult> {
              TaskDialogResult result;
              result.modalResult = mrOk;
              return result;
          })
    {
        SetToday(QDate(2010, 5, 10));
    }
    ~SkinsTest() override { SkinSeams().Today = nullptr; }

    static void SetToday(const QDate &today)
    {
        SkinSeams().Today = [today] { return today; };
    }
    static void WriteStored(const QString &skin, int style)
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(QString::fromUtf16(ProgramKey), true));
        registry.WriteString("InterfaceSkin", skin);
        registry.WriteInteger("InterfaceStyle", style);
    }
    static QString SkinFolder()
    {
        const QString folder = DataFolder() + "Skins/";
        QDir().mkpath(folder);
        return folder;
    }
    static void WriteSkinFile(const QString &fileName, const QByteArray &contents)
    {
        QFile file(SkinFolder() + fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    void CreateForm() { m_form = std::make_unique<TMainForm>(); }
    void CloseForm()
    {
        m_form->close();
        m_form.reset();
    }
    QMenu *Menu(const QString &name) const { return m_form->findChild<QMenu *>(name); }
    QStringList Captions(const QString &menu) const
    {
        QStringList captions;
        for (const QAction *action : Menu(menu)->actions())
            captions << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return captions;
    }
    QList<QAction *> ItemsWithHint(const QString &hint) const
    {
        QList<QAction *> items;
        for (QAction *item : m_form->SkinItems()) {
            if (item->toolTip() == hint)
                items << item;
        }
        return items;
    }
    QAction *Action(const char *name) const { return m_form->Action(QString::fromLatin1(name)); }
    QStringList CheckedStyles() const
    {
        QStringList names;
        for (const char *name : {"StandardAction", "Office10Action", "Office11Action", "Office12Action"}) {
            if (Action(name)->isChecked())
                names << name;
        }
        return names;
    }
    static QStringList Stored()
    {
        TRegistry registry;
        EXPECT_TRUE(registry.OpenKeyReadOnly(QString::fromUtf16(ProgramKey)));
        return {registry.ReadString("InterfaceSkin"), QString::number(registry.ReadInteger("InterfaceStyle"))};
    }

    ScopedTaskDialogAnswerer m_answerer;
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(SkinsTest, MenusListTheBuiltInSkinsAndTheSkinFiles)
{
    // No seasonal skin anywhere at first.
    for (const QString &name : SeasonalSkins)
        TLookController::Instance().UnregisterSkin(name);
    WriteSkinFile("Office2010Blue.skinres", "QWidget { color: navy; }");
    WriteSkinFile("ShopFloor.skinres", "QWidget { color: green; }");
    WriteSkinFile("UserSkin.skinres", "QWidget { color: red; }");
    WriteSkinFile("Notes.txt", "not a skin");
    QDir().mkpath(SkinFolder() + "Deeper");
    QFile deeper(SkinFolder() + "Deeper/Buried.skinres");
    ASSERT_TRUE(deeper.open(QIODevice::WriteOnly));
    deeper.close();
    CreateForm();

    QMenu *appearance = Menu("SchemesSubItem");
    ASSERT_NE(appearance, nullptr);
    EXPECT_EQ(appearance->title(), "Appearance");
    EXPECT_EQ(appearance->menuAction()->toolTip(), "Color Scheme");
    EXPECT_EQ(Captions("SchemesSubItem"),
              QStringList({"Seasonal", "Office 2007", "Office 2010", "|", "Dark Side", "Glass Oceans", "Liquid Sky",
                           "London Liquid Sky", "McSkin", "Money Twins", "ShopFloor"}));
    EXPECT_EQ(Captions("SkinsSubItem"),
              QStringList({"Office 2007", "Office 2010", "Seasonal", "Dark Side", "Glass Oceans", "Liquid Sky",
                           "London Liquid Sky", "McSkin", "Money Twins", "ShopFloor"}));
    EXPECT_FALSE(Menu("SeasonalSkinItem")->menuAction()->isVisible());
    EXPECT_TRUE(Menu("Office2007SkinItem")->menuAction()->isVisible());
    EXPECT_EQ(Captions("Office2007SkinItem"), QStringList({"Black", "Blue", "Green", "Pink", "Silver"}));
    EXPECT_EQ(Captions("Office2010SkinItem"), QStringList({"Black", "Blue", "Silver"}));
    // The skin file named like the built-in skin adds no second button.
    EXPECT_EQ(ItemsWithHint("Office 2010 Blue").size(), 1);
    EXPECT_TRUE(ItemsWithHint("UserSkin").isEmpty());
    EXPECT_TRUE(ItemsWithHint("Buried").isEmpty());
    // The quick access toolbar opens the menu before "&Print".
    const QList<QAction *> quickAccess = m_form->GetRibbon()->QuickAccessBar()->actions();
    ASSERT_GE(quickAccess.size(), 2);
    EXPECT_EQ(quickAccess.at(0), appearance->menuAction());
    EXPECT_EQ(quickAccess.at(1), Action("PrintAction"));
    // The classic menu holds the styles ("Office 2007" never shown) and the skins.
    QMenu *classic = Menu("InterfaceSubItem");
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(Captions("InterfaceSubItem"),
              QStringList({"&Standard", "&Office XP", "O&ffice 2003", "Office 2007", "Skins"}));
    EXPECT_FALSE(Action("Office12Action")->isVisible());

    // A skin file named like a seasonal skin brings the "Seasonal" submenu.
    WriteSkinFile("Pumpkin.skinres", "QWidget { color: orange; }");
    m_form->BuildSkinMenus();
    EXPECT_TRUE(Menu("SeasonalSkinItem")->menuAction()->isVisible());
    EXPECT_EQ(Captions("SeasonalSkinItem"), QStringList({"Pumpkin"}));
    // Rebuilding replaces the buttons instead of adding to them.
    EXPECT_EQ(ItemsWithHint("Office 2010 Blue").size(), 1);
    EXPECT_EQ(Captions("SchemesSubItem").count("|"), 1);

    // The other tests of this process find the skins as they were.
    QDir(SkinFolder()).removeRecursively();
    for (const QString &name : SeasonalSkins)
        TLookController::Instance().RegisterSkin(name, QString(), std::nullopt);
}

TEST_F(SkinsTest, TheDefaultSkinSitsInOffice2010AndAClickAppliesIt)
{
    CreateForm();
    EXPECT_EQ(m_form->SkinName(), "Office2010Blue");
    EXPECT_EQ(TLookController::Instance().SkinName(), "Office2010Blue");
    EXPECT_EQ(m_form->GetRibbon()->property("ColorScheme").toString(), "Office2010Blue");
    EXPECT_TRUE(CheckedStyles().isEmpty());

    const QList<QAction *> blue = ItemsWithHint("Office 2010 Blue");
    ASSERT_EQ(blue.size(), 1);
    EXPECT_EQ(blue.first()->text(), "Blue");
    EXPECT_TRUE(Menu("Office2010SkinItem")->actions().contains(blue.first()));
    EXPECT_TRUE(blue.first()->isChecked());

    const QList<QAction *> dark = ItemsWithHint("Dark Side");
    ASSERT_EQ(dark.size(), 1);
    dark.first()->trigger();
    EXPECT_EQ(m_form->SkinName(), "DarkSide");
    EXPECT_EQ(TLookController::Instance().SkinName(), "DarkSide");
    EXPECT_NE(qApp->palette().color(QPalette::Window), QColor(0xcfddee));
    // Monochrome icons stay visible on the dark window colour.
    EXPECT_EQ(QIcon::themeName(), "breeze-dark");
    EXPECT_FALSE(QIcon::fromTheme(QStringLiteral("document-open")).isNull());
    EXPECT_FALSE(blue.first()->isChecked());
    EXPECT_TRUE(dark.first()->isChecked());

    blue.first()->trigger();
    EXPECT_EQ(m_form->SkinName(), "Office2010Blue");
    EXPECT_EQ(qApp->palette().color(QPalette::Window), QColor(0xcfddee));
    EXPECT_EQ(QIcon::themeName(), "breeze");
    int checked = 0;
    for (const QAction *item : m_form->SkinItems())
        checked += item->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(blue.first()->isChecked());
}

// The "Appearance" menu marks where the skin in use is: its button, and the
// submenu that holds it.
TEST_F(SkinsTest, TheAppearanceMenuMarksTheSubmenuOfTheCurrentSkin)
{
    CreateForm();
    const auto marked = [this] {
        QStringList names;
        for (const QAction *entry : Menu("SchemesSubItem")->actions())
            if (entry->isChecked())
                names << entry->text();
        return names;
    };
    EXPECT_EQ(marked(), QStringList{"Office 2010"});
    ItemsWithHint("Dark Side").first()->trigger();
    EXPECT_EQ(marked(), QStringList{"Dark Side"});
    ItemsWithHint("Office 2007 Blue").first()->trigger();
    EXPECT_EQ(marked(), QStringList{"Office 2007"});
    Action("Office11Action")->trigger();
    EXPECT_TRUE(marked().isEmpty());
}

// Group captions take their colour from the look in use, also where the
// group was made under another look.
TEST_F(SkinsTest, RibbonGroupCaptionsReadInEverySkin)
{
    CreateForm();
    m_form->resize(1200, 700);
    m_form->show();
    RibbonTab *tab = m_form->GetRibbon()->CurrentTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_FALSE(tab->Groups().isEmpty());
    auto *caption = tab->Groups().first()->findChild<QLabel *>(QStringLiteral("GroupCaption"));
    ASSERT_NE(caption, nullptr);
    auto *body = m_form->GetRibbon()->findChild<QWidget *>(QStringLiteral("RibbonBody"));
    ASSERT_NE(body, nullptr);
    for (const QString &skin : TLookController::Instance().SkinNames()) {
        m_form->ApplySkin(skin);
        QCoreApplication::processEvents();
        const QImage picture = body->grab(QRect(caption->mapTo(body, QPoint()), caption->size())).toImage();
        EXPECT_GE(InkContrast(picture), 3.0) << skin.toStdString();
    }
}

// Menu check boxes, ticked or not, and the link colour read in every skin.
TEST_F(SkinsTest, CheckBoxesAndLinksReadInEverySkin)
{
    CreateForm();
    QMenu menu;
    QAction *unticked = menu.addAction(QStringLiteral("Unticked"));
    unticked->setCheckable(true);
    QAction *ticked = menu.addAction(QStringLiteral("Ticked"));
    ticked->setCheckable(true);
    ticked->setChecked(true);
    menu.resize(menu.sizeHint());
    const auto indicator = [&menu](QAction *action) {
        const QRect item = menu.actionGeometry(action);
        // The check box stands at the item's start, about as wide as the item is high.
        return menu.grab(QRect(item.topLeft(), QSize(item.height() + 4, item.height()))).toImage();
    };
    for (const QString &skin : TLookController::Instance().SkinNames()) {
        m_form->ApplySkin(skin);
        QCoreApplication::processEvents();
        EXPECT_GE(InkContrast(indicator(unticked)), 3.0) << "unticked, " << skin.toStdString();
        EXPECT_GE(InkContrast(indicator(ticked)), 3.0) << "ticked, " << skin.toStdString();
        const QColor link = ApplicationData()->GetAccentColor();
        EXPECT_GE(ContrastRatio(link, qApp->palette().color(QPalette::Base)), 3.0)
            << "link " << link.name().toStdString() << ", " << skin.toStdString();
    }
}

// Radio buttons, chosen or not, and a help panel's picture made under
// another look read in every skin.
TEST_F(SkinsTest, RadioButtonsAndPanelPicturesReadInEverySkin)
{
    // The program's style and the looks alone: no window needs them here.
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    auto *chosen = new QRadioButton(QStringLiteral("Metric"), &box);
    auto *other = new QRadioButton(QStringLiteral("English"), &box);
    chosen->setChecked(true);
    auto *help = new FlowPanel(&box);
    help->SetText(QStringLiteral("Click the categories below to view the various areas available"));
    help->SetIcon(Images16().Icon(59), 16);
    for (QWidget *each : {static_cast<QWidget *>(chosen), static_cast<QWidget *>(other), static_cast<QWidget *>(help)})
        layout->addWidget(each);
    box.show();
    const auto indicator = [](QRadioButton *button) {
        QStyleOptionButton option;
        option.initFrom(button);
        return button->grab(button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button)).toImage();
    };
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        QCoreApplication::processEvents();
        // The ring of a button not chosen, and the dot of the chosen one against the ring's fill.
        EXPECT_GE(InkContrast(indicator(other)), 3.0);
        const QImage ring = indicator(chosen);
        const QColor dot = ring.pixelColor(ring.width() / 2, ring.height() / 2);
        EXPECT_GE(ContrastRatio(dot, chosen->palette().color(QPalette::Base)), 4.5) << dot.name().toStdString();
        auto *image = help->findChild<QLabel *>(QStringLiteral("FlowImage"));
        ASSERT_NE(image, nullptr);
        EXPECT_GE(InkContrast(box.grab(QRect(image->mapTo(&box, QPoint()), image->size())).toImage()), 4.5);
    }
}

// What a page colours or draws itself reads on the ground actually painted
// under it, in every skin and after every change of look: a link in the
// painter's blue on a panel of its own, a red warning (still red), a
// picture made under another look, a status bar's text, a tree's expand
// arrows; a coloured picture keeps its colours.
TEST_F(SkinsTest, TextAndPicturesReadOnTheGroundPaintedUnderThem)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    // Everything is made under the dark look and shown under the others.
    look.SetSkinName(QStringLiteral("DarkSide"));
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    auto *panel = new QFrame;
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Mid);
    auto *row = new QHBoxLayout(panel);
    auto *image = new TImageEx;
    image->SetImages(&Images16());
    image->SetImageIndex(43);
    image->setFixedSize(16, 16);
    auto *link = new QLabel(QStringLiteral("Click to view application notes for this product"));
    QPalette blue = link->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    link->setPalette(blue);
    row->addWidget(image);
    row->addWidget(link);
    auto *warning = new QLabel(QStringLiteral("Click here to view warnings for this vehicle"));
    warning->setAutoFillBackground(true);
    warning->setBackgroundRole(QPalette::Base);
    QPalette red = warning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    warning->setPalette(red);
    auto *tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto *parent = new QTreeWidgetItem(tree, {QStringLiteral("Remote Start")});
    new QTreeWidgetItem(parent, {QStringLiteral("Wiring")});
    auto *status = new QStatusBar;
    auto *insert = new QLabel(QStringLiteral("INS"));
    status->addPermanentWidget(insert);
    for (QWidget *each : {static_cast<QWidget *>(panel), static_cast<QWidget *>(warning),
                          static_cast<QWidget *>(tree), static_cast<QWidget *>(status)})
        layout->addWidget(each);
    box.resize(420, 240);
    box.show();
    const auto shot = [&box](QWidget *widget, const QRect &rect) {
        return box.grab(QRect(widget->mapTo(&box, rect.topLeft()), rect.size())).toImage();
    };
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        QCoreApplication::processEvents();
        EXPECT_GE(InkContrast(shot(link, link->rect())), 4.5);
        EXPECT_GE(InkContrast(shot(insert, insert->rect())), 4.5);
        EXPECT_GE(InkContrast(shot(image, image->rect().adjusted(-2, -2, 2, 2))), 3.0);
        const QRect cell = tree->visualItemRect(parent);
        EXPECT_GE(InkContrast(shot(tree->viewport(), QRect(0, cell.top(), cell.left(), cell.height()))), 3.0);
        // The warning's ink: its most contrasting pixel, red wherever a red reads on the ground.
        const QImage text = shot(warning, warning->rect()).convertToFormat(QImage::Format_RGB32);
        const QColor ground = warning->palette().color(QPalette::Base);
        QColor ink = ground;
        for (int y = 0; y < text.height(); ++y)
            for (int x = 0; x < text.width(); ++x)
                if (ContrastRatio(text.pixelColor(x, y), ground) > ContrastRatio(ink, ground))
                    ink = text.pixelColor(x, y);
        EXPECT_GE(ContrastRatio(ink, ground), 4.5) << ink.name().toStdString();
        if (KeepsItsHue(Qt::red, ground)) {
            EXPECT_TRUE(ink.hsvHue() <= 10 || ink.hsvHue() >= 350) << ink.name().toStdString();
        }
    }
    look.SetSkinName(QString::fromUtf16(DefaultSkinName));
}

// A search's hits on a selected row, and the options' pictures on their
// dialog, read in the looks they were not picked for, each keeping its
// colour where a colour of its hue reads.
TEST_F(SkinsTest, SearchHitsAndOptionsPicturesReadInEverySkin)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    const QString hit = QStringLiteral("CV-TH4");
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        const QPalette palette = QApplication::palette();
        QImage row(240, 22, QImage::Format_RGB32);
        row.fill(palette.color(QPalette::Highlight));
        QFont font = QApplication::font();
        font.setBold(true);
        {
            QPainter painter(&row);
            painter.setFont(font);
            PaintHighlightedText(painter, row.rect(), SplitHighlightedText(hit + QStringLiteral(" harness"), hit),
                                 HighlightColorsFor(palette, true, true));
        }
        const DrawnInk drawn = InkOnGround(row.copy(0, 0, QFontMetrics(font).horizontalAdvance(hit), row.height()));
        EXPECT_GE(drawn.ratio(), 4.5) << drawn.ink.name().toStdString() << " on " << drawn.ground.name().toStdString();
        if (KeepsItsHue(Qt::yellow, palette.color(QPalette::Highlight))) {
            EXPECT_NEAR(drawn.ink.hsvHue(), 60, 6) << drawn.ink.name().toStdString();
        }

        TOptionsForm options;
        auto *product = options.findChild<QCommandLinkButton *>(QStringLiteral("ProductPanel"));
        ASSERT_NE(product, nullptr);
        options.show();
        const QSize icon = product->iconSize();
        EXPECT_GE(InkContrast(product->grab(QRect(QPoint(), QSize(icon.width() + 8, product->height()))).toImage()), 3.0);
    }
    look.SetSkinName(QString::fromUtf16(DefaultSkinName));
}

// Text a label draws through its own text control (selectable or rich
// text, links), which the look's drawing of item text never sees, reads on
// the ground painted under it in every skin, the widgets made under the
// dark look: a task dialog's dark blue instruction, a link on a panel of
// its own white, and a selectable red note; each keeps its hue where one
// reads.
TEST_F(SkinsTest, TextALabelDrawsItselfReadsOnItsGroundInEverySkin)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    look.SetSkinName(QStringLiteral("DarkSide"));
    TaskDialog dialog;
    dialog.SetInstruction(QStringLiteral("Downloading document"));
    dialog.SetContent(QStringLiteral("Please wait while the document is downloaded."));
    dialog.Show();
    QWidget *window = dialog.Window();
    ASSERT_NE(window, nullptr);
    auto *instruction = window->findChild<QLabel *>(QStringLiteral("InstructionLabel"));
    ASSERT_NE(instruction, nullptr);

    // Only the panel's own colour set, as a designer form sets it.
    QFrame panel;
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    panel.setPalette(white);
    panel.setAutoFillBackground(true);
    auto *link = new QLabel(QStringLiteral("<a href=\"#\">Display Vehicle Information</a>"), &panel);
    link->setGeometry(10, 10, 260, 20);
    auto *note = new QLabel(QStringLiteral("A port this narrow would be shorter than nothing"), &panel);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red;
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    note->setGeometry(10, 40, 360, 20);
    panel.resize(380, 70);
    panel.show();
    QCoreApplication::processEvents();

    const auto drawn = [](QWidget *parent, QWidget *child) {
        return InkOnGround(parent->grab(QRect(child->mapTo(parent, QPoint()), child->size())).toImage());
    };
    const auto hueNear = [](const QColor &ink, int hue) {
        const int off = std::abs(ink.hsvHue() - hue);
        return std::min(off, 360 - off) <= 20;
    };
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        QCoreApplication::processEvents();
        const DrawnInk said = drawn(window, instruction);
        EXPECT_GE(said.ratio(), 4.5) << said.ink.name().toStdString() << " on " << said.ground.name().toStdString();
        if (KeepsItsHue(QColor(0, 51, 153), said.ground)) {
            EXPECT_TRUE(hueNear(said.ink, 220)) << said.ink.name().toStdString();
        }
        const DrawnInk linked = drawn(&panel, link);
        EXPECT_GE(linked.ratio(), 4.5) << linked.ink.name().toStdString() << " on " << linked.ground.name().toStdString();
        const DrawnInk noted = drawn(&panel, note);
        EXPECT_GE(noted.ratio(), 4.5) << noted.ink.name().toStdString() << " on " << noted.ground.name().toStdString();
        EXPECT_TRUE(hueNear(noted.ink, 0)) << noted.ink.name().toStdString();
    }
    // Once readable, painting changes nothing that asks for another paint.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    for (QWidget *label : {static_cast<QWidget *>(instruction), static_cast<QWidget *>(link), static_cast<QWidget *>(note)})
        label->installEventFilter(&counter);
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
    counter.paints = 0;
    link->update();
    note->update();
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 2);
    dialog.Close();
    look.SetSkinName(QString::fromUtf16(DefaultSkinName));
}

// A one-colour picture is redrawn in the ink where it would vanish; a
// coloured one is never flattened, only lightened or darkened as a whole.
TEST_F(SkinsTest, OnlyOneColourPicturesAreRedrawnInOneColour)
{
    const QColor ground(0x53, 0x53, 0x53);
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    QImage coloured = glyph;
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) {
            glyph.setPixelColor(x, y, QColor(0x23, 0x26, 0x29));
            coloured.setPixelColor(x, y, x < 8 ? QColor(0x2e, 0x6e, 0xa9) : QColor(0x27, 0xae, 0x60));
        }
    const QImage redrawn = ReadablePicture(QPixmap::fromImage(glyph), ground, Qt::white).toImage();
    EXPECT_EQ(redrawn.pixelColor(6, 6), QColor(Qt::white));
    EXPECT_EQ(ReadablePicture(QPixmap::fromImage(coloured), ground, Qt::white).toImage().convertToFormat(QImage::Format_ARGB32),
              coloured);
    const QImage moved = ReadableOnGround(QPixmap::fromImage(coloured), ground).toImage();
    EXPECT_NE(moved.pixelColor(5, 5), moved.pixelColor(10, 5)) << "a coloured picture keeps its colours";
    EXPECT_GE(std::max(ContrastRatio(moved.pixelColor(5, 5), ground), ContrastRatio(moved.pixelColor(10, 5), ground)), 3.0);
}

// A picture is judged as it is drawn on its ground: a dark edge that is
// half transparent shows mostly the ground, so a globe whose only strong
// pixels are such an edge is made to stand out, keeping its colours.
TEST_F(SkinsTest, APictureIsJudgedAsItIsDrawnOnItsGround)
{
    const QColor ground(0xff, 0xc1, 0x83);
    QImage globe(16, 16, QImage::Format_ARGB32);
    globe.fill(Qt::transparent);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x) {
            const bool edge = x == 2 || y == 2 || x == 13 || y == 13;
            globe.setPixelColor(x, y, edge ? QColor(0x30, 0x30, 0x30, 130) : x < 8 ? QColor(0x1b, 0x7d, 0xe5)
                                                                                    : QColor(0x3d, 0xd6, 0x8c));
        }
    const auto drawn = [&ground](const QPixmap &picture) {
        QImage on(picture.size(), QImage::Format_RGB32);
        on.fill(ground);
        QPainter painter(&on);
        painter.drawPixmap(0, 0, picture);
        painter.end();
        return on;
    };
    const QImage before = drawn(QPixmap::fromImage(globe));
    ASSERT_LT(InkContrast(before), 3.0);
    const QImage after = drawn(ReadableOnGround(QPixmap::fromImage(globe), ground));
    EXPECT_GE(InkContrast(after), 3.0);
    EXPECT_NEAR(after.pixelColor(5, 7).hsvHue(), QColor(0x1b, 0x7d, 0xe5).hsvHue(), 8);
    EXPECT_NEAR(after.pixelColor(10, 7).hsvHue(), QColor(0x3d, 0xd6, 0x8c).hsvHue(), 8);
}

// A thin picture is as strong as it shows over its ground: its strokes'
// half-covered pixels show the ground through. It is moved until it reads
// so, and a coloured one keeps its colours apart and in the same order.
TEST_F(SkinsTest, PicturesReadAsDrawnOverTheirGround)
{
    const QColor ground(0xcb, 0xda, 0xeb);
    QImage picture(12, 12, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int i = 2; i < 10; ++i) {
        picture.setPixelColor(i, i, QColor(0xda, 0x44, 0x53, 170));
        picture.setPixelColor(11 - i, i, QColor(0xf0, 0x8a, 0x96, 170));
    }
    const QImage moved = ReadableOnGround(QPixmap::fromImage(picture), ground).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage drawn(picture.size(), QImage::Format_RGB32);
    drawn.fill(ground);
    QPainter(&drawn).drawImage(0, 0, moved);
    EXPECT_GE(InkContrast(drawn), 3.0);
    const QColor dark = moved.pixelColor(3, 3), light = moved.pixelColor(8, 3);
    EXPECT_LT(dark.lightnessF(), light.lightnessF()) << dark.name().toStdString() << " " << light.name().toStdString();
    EXPECT_NEAR(dark.hslHue(), 354, 4);
    EXPECT_NEAR(light.hslHue(), 353, 4);
}

// A picture on a shaded face (a tool button's, light at the top and dark
// at the bottom) reads on every shade of it: it is moved the one way that
// reads on all of them, not toward one shade and back for the other.
TEST_F(SkinsTest, APictureReadsOnEveryShadeOfAFace)
{
    TLookController::Instance().InstallStyle([] { return true; });
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    for (int y = 3; y < 13; ++y)
        for (int x = 3; x < 13; ++x)
            glyph.setPixelColor(x, y, QColor(0xfc, 0xfc, 0xfc));
    const QColor shades[] = {QColor(0x92, 0x92, 0x92), QColor(0x6f, 0x6f, 0x6f)};
    QImage face(20, 20, QImage::Format_ARGB32_Premultiplied);
    face.fill(shades[0]);
    {
        QPainter painter(&face);
        painter.fillRect(0, 10, 20, 10, shades[1]);
        QApplication::style()->drawItemPixmap(&painter, face.rect(), Qt::AlignCenter, QPixmap::fromImage(glyph));
    }
    const QColor drawn = face.pixelColor(10, 10);
    for (const QColor &shade : shades)
        EXPECT_GE(ContrastRatio(drawn, shade), 3.0) << drawn.name().toStdString() << " on " << shade.name().toStdString();
}

// A picture is judged over the face painted under it, the face's own
// shading with it; where a frame line round it, lighter than the face,
// leaves none reading so (the whole face is faint ink against the line),
// it is judged alone on each shade, and still reads on the face (the
// checked group button of Office 2010 Black).
TEST_F(SkinsTest, APictureInsideAFrameLineReadsOnTheFace)
{
    TLookController::Instance().InstallStyle([] { return true; });
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    for (int y = 3; y < 13; ++y)
        for (int x = 4; x < 12; ++x)
            glyph.setPixelColor(x, y, x > 9 && y % 3 == 0 ? QColor(0x27, 0xae, 0x60) : QColor(0x23, 0x26, 0x29));
    const QColor face(0x66, 0x66, 0x66);
    QImage button(20, 20, QImage::Format_ARGB32_Premultiplied);
    button.fill(face);
    {
        QPainter painter(&button);
        painter.setPen(QColor(0x78, 0x78, 0x78));
        painter.drawLine(0, 2, 0, 17);
        QApplication::style()->drawItemPixmap(&painter, button.rect(), Qt::AlignCenter, QPixmap::fromImage(glyph));
    }
    EXPECT_GE(MostInkContrast(button, face), 3.0) << button.pixelColor(8, 8).name().toStdString();
}

// A letter scrolled half out of its box reads on the box's ground it shows
// on, not on the dark frame beyond the box that it is scrolled under.
TEST_F(SkinsTest, TextReadsOnTheGroundOfThePartThatShows)
{
    TLookController::Instance().InstallStyle([] { return true; });
    QWidget window;
    window.resize(60, 60);
    const auto painted = [](QWidget *widget, const QColor &colour) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::WindowText, Qt::black);
        widget->setPalette(palette);
        widget->setAutoFillBackground(true);
    };
    painted(&window, QColor(0x20, 0x20, 0x20));
    auto *box = new QWidget(&window);
    box->setGeometry(0, 0, 60, 40);
    painted(box, QColor(0xf4, 0xf0, 0xe0));
    auto *letter = new QLabel(QStringLiteral("N"), box);
    letter->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    letter->setGeometry(0, 33, 60, 24);
    window.show();
    const QImage shown = window.grab().toImage().copy(0, 33, 60, 7);
    EXPECT_GE(InkContrast(shown), 4.5) << InkOnGround(shown).ink.name().toStdString();
}

// A header bar's caption, picture and close button read on every colour
// of the bar's shading, its chosen state too (the letter bar's letter), in
// every skin and after a change of look: the bars are made under the dark
// look. Pictures of one colour (the folders' arrow) and of several (the
// warning, the product box, the red close cross) alike.
TEST_F(SkinsTest, HeaderBarsReadOnTheirShadingInEverySkin)
{
    TLookController &look = TLookController::Instance();
    look.InstallStyle([] { return true; });
    look.SetSkinName(QStringLiteral("DarkSide"));
    QWidget box;
    auto *layout = new QVBoxLayout(&box);
    const auto bar = [layout](const QString &caption, const QIcon &icon, int size) {
        auto *header = new GizmoHeader(caption);
        header->SetIcon(icon, size);
        // As high as the pages make them: the side panels' 24, the warnings' 42.
        header->setFixedHeight(size > 16 ? 42 : 24);
        layout->addWidget(header);
        return header;
    };
    const QList<GizmoHeader *> bars = {bar(QStringLiteral("All Folders"), Images16().Icon(132), 16),
                                       bar(QStringLiteral("Vehicle Warnings"), Images32().Icon(43), 32),
                                       bar(QStringLiteral("Product Options"), Images16().Icon(45), 16),
                                       bar(QStringLiteral("B"), QIcon(), 16)};
    bars[2]->SetCloseButtonVisible(true);
    // A panel that had the focus and lost it, and the letter bar's chosen letter.
    bars[0]->SetFocused(true);
    bars[0]->SetFocused(false);
    bars[3]->SetFocused(true);
    box.resize(300, 160);
    box.show();
    // The strongest pixel of a place against the lightest and the darkest
    // row of the shading round it (above the bar's bottom line).
    const auto weakest = [](const QImage &shot, const QRect &place) {
        const QRect ring = place.adjusted(-2, -2, 2, 2) & QRect(0, 0, shot.width(), shot.height() - 1);
        const QColor ends[] = {shot.pixelColor(ring.topLeft()), shot.pixelColor(ring.bottomLeft())};
        double weakest = 21;
        for (const QColor &ground : ends) {
            double strongest = 1;
            for (int y = place.top(); y <= place.bottom(); ++y)
                for (int x = place.left(); x <= place.right(); ++x)
                    strongest = std::max(strongest, ContrastRatio(shot.pixelColor(x, y), ground));
            weakest = std::min(weakest, strongest);
        }
        return weakest;
    };
    for (const QString &skin : look.SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        look.SetSkinName(skin);
        QCoreApplication::processEvents();
        for (GizmoHeader *header : bars) {
            SCOPED_TRACE(header->Caption().toStdString());
            const QImage shot = header->grab().toImage();
            const auto *caption = header->findChild<QLabel *>(QStringLiteral("HeaderCaption"));
            const auto *image = header->findChild<QLabel *>(QStringLiteral("HeaderImage"));
            EXPECT_GE(weakest(shot, caption->geometry()), 4.5);
            if (image->isVisible()) {
                EXPECT_GE(weakest(shot, image->geometry()), 3.0);
            }
            if (header->CloseButton()->isVisible()) {
                QRect cross(QPoint(), header->CloseButton()->iconSize());
                cross.moveCenter(header->CloseButton()->geometry().center());
                EXPECT_GE(weakest(shot, cross), 3.0);
            }
        }
    }
    look.SetSkinName(QString::fromUtf16(DefaultSkinName));
}

// A column's sort arrow points the way its values run: up ascending, down
// descending (the work-order lookup's dates, newest first).
TEST_F(SkinsTest, SortArrowsPointTheWayTheValuesRun)
{
    CreateForm();
    QStandardItemModel model(2, 1);
    model.setHeaderData(0, Qt::Horizontal, QString());
    QTableView view;
    view.setModel(&model);
    view.setSortingEnabled(true);
    view.horizontalHeader()->setStretchLastSection(true);
    view.resize(200, 100);
    view.show();
    // Whether the arrow's widest row of ink is its top one.
    const auto pointsDown = [&view](Qt::SortOrder order) {
        view.sortByColumn(0, order);
        QCoreApplication::processEvents();
        const QImage header = view.horizontalHeader()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = header.pixel(2, header.height() / 2);
        QList<int> widths;
        for (int y = 0; y < header.height(); ++y) {
            int ink = 0;
            for (int x = 4; x < header.width() - 4; ++x)
                ink += ContrastRatio(QColor(header.pixel(x, y)), QColor(background)) > 2 ? 1 : 0;
            if (ink > 0 && ink < header.width() / 2)
                widths << ink;
        }
        EXPECT_GE(widths.size(), 2) << "no arrow drawn";
        return widths.size() >= 2 && widths.first() > widths.last();
    };
    EXPECT_TRUE(pointsDown(Qt::DescendingOrder));
    EXPECT_FALSE(pointsDown(Qt::AscendingOrder));
}

TEST_F(SkinsTest, HalloweenForcesPumpkinOncePerYear)
{
    // The user had chosen the Office 2003 style.
    WriteStored("", 2);
    SetToday(QDate(2010, 10, 31));
    CreateForm();
    EXPECT_EQ(m_form->SkinName(), "Pumpkin");
    EXPECT_EQ(TLookController::Instance().SkinName(), "Pumpkin");
    EXPECT_TRUE(ItemsWithHint("Pumpkin").first()->isChecked());
    // The user goes back to a plain style.
    Action("StandardAction")->trigger();
    EXPECT_EQ(m_form->SkinName(), "");
    EXPECT_EQ(CheckedStyles(), QStringList({"StandardAction"}));
    EXPECT_FALSE(ItemsWithHint("Pumpkin").first()->isChecked());
    CloseForm();
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKeyReadOnly(QString::fromUtf16(ProgramKey)));
        EXPECT_TRUE(registry.ReadBool("HalloweenDefaulted2010"));
    }
    EXPECT_EQ(Stored(), QStringList({"", "0"}));

    // The second start that day keeps the user's choice.
    CreateForm();
    EXPECT_EQ(m_form->SkinName(), "");
    EXPECT_EQ(m_form->LookAndFeelKind(), TLookAndFeelKind::lfStandard);
    EXPECT_EQ(CheckedStyles(), QStringList({"StandardAction"}));
}

TEST_F(SkinsTest, TheLoginDialogBeforeTheMainWindowTakesTheStoredLook)
{
    WriteStored("Summer2008", 0);
    CreateForm();
    ASSERT_EQ(m_form->SkinName(), "Summer2008");
    m_form->ApplySkin("Office2007Black");
    {
        TLoginForm login(m_form.get());
        EXPECT_EQ(m_form->SkinName(), "Summer2008");
    }
    // Once the window is up the dialog leaves the look alone.
    m_form->show();
    m_form->ApplySkin("Office2007Black");
    {
        TLoginForm login(m_form.get());
        EXPECT_EQ(m_form->SkinName(), "Office2007Black");
    }
}

TEST_F(SkinsTest, NothingIsForcedIn2008)
{
    WriteStored("", 2);
    SetToday(QDate(2008, 10, 31));
    CreateForm();
    EXPECT_EQ(m_form->SkinName(), "");
    EXPECT_EQ(m_form->LookAndFeelKind(), TLookAndFeelKind::lfOffice11);
    EXPECT_EQ(CheckedStyles(), QStringList({"Office11Action"}));
    CloseForm();
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(QString::fromUtf16(ProgramKey)));
    EXPECT_FALSE(registry.ValueExists("HalloweenDefaulted2008"));
}

TEST_F(SkinsTest, ChoosingOffice2003StoresStyleTwoAndNoSkin)
{
    CreateForm();
    Action("Office11Action")->trigger();
    EXPECT_EQ(m_form->SkinName(), "");
    EXPECT_EQ(TLookController::Instance().SkinName(), "");
    EXPECT_EQ(TLookController::Instance().Kind(), TLookAndFeelKind::lfOffice11);
    EXPECT_EQ(CheckedStyles(), QStringList({"Office11Action"}));
    // Triggering the checked style again keeps it checked.
    Action("Office11Action")->trigger();
    EXPECT_EQ(CheckedStyles(), QStringList({"Office11Action"}));
    for (const QAction *item : m_form->SkinItems())
        EXPECT_FALSE(item->isChecked()) << item->toolTip().toStdString();
    Action("Office10Action")->trigger();
    EXPECT_EQ(CheckedStyles(), QStringList({"Office10Action"}));
    Action("Office11Action")->trigger();
    CloseForm();
    EXPECT_EQ(Stored(), QStringList({"", "2"}));
}

TEST_F(SkinsTest, StoredStyleThreeRunsOffice2007AndIsWrittenBackAsTwo)
{
    WriteStored("", 3);
    CreateForm();
    EXPECT_EQ(m_form->LookAndFeelKind(), TLookAndFeelKind::lfOffice11);
    EXPECT_EQ(CheckedStyles(), QStringList({"Office12Action"}));
    EXPECT_TRUE(m_form->findChild<QWidget *>("HolderPanel")->property("HeaderPanel").toBool());
    CloseForm();
    EXPECT_EQ(Stored(), QStringList({"", "2"}));

    // Stored style 1 is the ultra flat look.
    WriteStored("", 1);
    CreateForm();
    EXPECT_EQ(m_form->LookAndFeelKind(), TLookAndFeelKind::lfUltraFlat);
    EXPECT_EQ(CheckedStyles(), QStringList({"Office10Action"}));
}

TEST_F(SkinsTest, SkinFilesAreLoadedAsTheUserSkin)
{
    const QByteArray sheet = "QWidget#HolderPanel { background-color: #123456; }";
    WriteSkinFile("ShopFloor.skinres", sheet);
    WriteSkinFile("Broken.skinres", QByteArray("\x01\x00\xff\xfe binary", 12));
    WriteStored("ShopFloor", 0);
    CreateForm();
    EXPECT_EQ(m_form->SkinName(), "ShopFloor");
    EXPECT_EQ(TLookController::Instance().SkinName(), QString::fromUtf16(UserSkinName));
    EXPECT_EQ(qApp->styleSheet(), QString::fromLatin1(sheet));
    EXPECT_TRUE(ItemsWithHint("ShopFloor").first()->isChecked());

    // A file that holds no style sheet leaves the look as it was.
    m_form->ApplySkin("Broken");
    EXPECT_EQ(m_form->SkinName(), "Broken");
    EXPECT_EQ(qApp->styleSheet(), QString::fromLatin1(sheet));
    // So does a name without a skin, and a name that is no file name.
    m_form->ApplySkin("../Skins/ShopFloor");
    EXPECT_EQ(qApp->styleSheet(), QString::fromLatin1(sheet));
    m_form->ApplySkin("NoSuchSkin");
    EXPECT_EQ(TLookController::Instance().SkinName(), QString::fromUtf16(UserSkinName));
    // The unknown name is still what is stored.
    CloseForm();
    EXPECT_EQ(Stored(), QStringList({"NoSuchSkin", "0"}));
}

// The old Windows versions, where a shown ribbon still takes the program's
// disabled images.
class OldWindowsFacts : public TWindowsFacts {
public:
    int MajorVersion() const override { return 5; }
};

TEST_F(SkinsTest, DisabledImagesFollowTheRibbon)
{
    CreateForm();
    QPixmap red(4, 4);
    red.fill(QColor(255, 0, 0));
    const auto pixel = [&red](QIcon::Mode mode = QIcon::Disabled) {
        QStyleOption option;
        option.palette = QApplication::palette();
        const QImage image = QApplication::style()->generatedIconPixmap(mode, red, &option).toImage();
        return image.convertToFormat(QImage::Format_ARGB32).pixel(1, 1);
    };
    // Grey (a premultiplied round trip may be one off) with the given opacity.
    const auto isGrey = [](QRgb rgb, int alpha) {
        return qAlpha(rgb) == alpha && qRed(rgb) == qGreen(rgb) && qGreen(rgb) == qBlue(rgb)
               && qAbs(qRed(rgb) - qGray(255, 0, 0)) <= 1;
    };
    // The ribbon is hidden while the window is created.
    m_form->GetRibbon()->hide();
    EXPECT_TRUE(isGrey(pixel(), 180)) << std::hex << pixel();
    EXPECT_EQ(pixel(QIcon::Active), qRgba(255, 0, 0, 255));
    {
        ScopedWindowsFacts facts(std::make_unique<OldWindowsFacts>());
        m_form->GetRibbon()->show();
        EXPECT_TRUE(isGrey(pixel(), 255)) << std::hex << pixel();
    }
    // With the ribbon shown on later versions the style draws its own.
    EXPECT_FALSE(isGrey(pixel(), 180));
    EXPECT_FALSE(isGrey(pixel(), 255));
}

} // namespace
} // namespace korv::test
