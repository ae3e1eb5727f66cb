/*
 * Shows one product as captioned rows of a vertical grid. The constructor builds the categories
 * and rows once, each under a string name; ShowProduct then clears the values and writes the
 * product's fields by those same names, so a name must be spelled alike in both places. The
 * product is read during that call and no pointer to it is stored. A click on the website row goes
 * to OpenWebText with the link's text.
 */
#include "fProductInformation.h"

#include "fManufacturerCard.h"
#include "kxCommon_Intf.h"
#include "qelStringFuncs.h"
#include "uApplicationServices.h"
#include "widgets/VerticalGrid.h"

#include <QLocale>
#include <QVBoxLayout>

namespace korv {

namespace {

// Serves as both the minimum and the first width, so the header column starts at its narrowest.
constexpr int HeaderWidth = 136;

// A parse result of zero gives an invalid QVariant and so an empty row. Other dates become text in
// the default locale's short format, with the time of day dropped, since the rows they go to are
// of the Text kind.
QVariant ProductInformationDateValue(const QString &text)
{
    const TDateTime date = ParseUSDate(text);
    return date == 0 ? QVariant() : QVariant(QLocale().toString(DateOf(date), QLocale::ShortFormat));
}

} // namespace

TProductInformationFrame::TProductInformationFrame(QWidget *parent) : QFrame(parent), m_grid(new VerticalGrid(this))
{
    setObjectName(QStringLiteral("ProductInformationFrame"));
    m_grid->setObjectName(QStringLiteral("DetailGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    using K = VerticalRowKind;
    m_grid->AddCategory(QStringLiteral("ProductRow"), QStringLiteral("Standard"));
    m_grid->AddRow(QStringLiteral("PartNumberRow"), QStringLiteral("Part Number"), K::Text);
    m_grid->AddRow(QStringLiteral("DescriptionRow"), QStringLiteral("Description"), K::Memo);
    m_grid->AddRow(QStringLiteral("StartYearRow"), QStringLiteral("Start Year"), K::Text);
    m_grid->AddRow(QStringLiteral("EndYearRow"), QStringLiteral("End Year"), K::Text);
    m_grid->AddRow(QStringLiteral("ProductUrlRow"), QStringLiteral("Website"), K::Hyperlink);
    m_grid->AddRow(QStringLiteral("LargeDescriptionRow"), QStringLiteral("Large Description"), K::Memo);
    m_grid->AddCategory(QStringLiteral("AttributesRow"), QStringLiteral("Advanced"));
    m_grid->AddRow(QStringLiteral("UniversalRow"), QStringLiteral("Universal"), K::CheckBox);
    m_grid->AddRow(QStringLiteral("NotesRow"), QStringLiteral("Application Notes"), K::Memo);
    m_grid->AddCategory(QStringLiteral("HistoryRow"), QStringLiteral("History"));
    m_grid->AddRow(QStringLiteral("CreateDateRow"), QStringLiteral("Created"), K::Text);
    m_grid->AddRow(QStringLiteral("UpdateDateRow"), QStringLiteral("Updated"), K::Text);
    m_grid->AddCategory(QStringLiteral("VisibilityRow"), QStringLiteral("Visibility"));
    m_grid->AddCategory(QStringLiteral("PricingRow"), QStringLiteral("Pricing"));
    m_grid->AddRow(QStringLiteral("MSRPPriceRow"), QStringLiteral("MSRP"), K::Currency);
    m_grid->SetHeaderMinWidth(HeaderWidth);
    m_grid->SetHeaderWidth(HeaderWidth);
    // Without application services the delegate keeps the link colour it already has.
    if (const IApplicationServices *data = ApplicationServices())
        m_grid->Delegate()->SetLinkColor(data->GetAccentColor());
    // The first argument goes unused, as just one row is of the Hyperlink kind.
    connect(m_grid, &VerticalGrid::LinkClicked, this, [this](const QString &, const QString &text) {
        OpenWebText(text, this);
    });
}

void TProductInformationFrame::ShowProduct(kxProduct10 *details)
{
    // Updates are held so that the emptied rows are not painted between the clearing and the
    // filling.
    m_grid->setUpdatesEnabled(false);
    // Clearing comes before the null test: it is what empties the grid when there is no product.
    // For a product, the price is then scaled down, so that 129900 is written as 12.99.
    m_grid->Rows()->ClearValues();
    if (details) {
        m_grid->SetValue(QStringLiteral("PartNumberRow"), details->PartNumber);
        m_grid->SetValue(QStringLiteral("DescriptionRow"), details->Description);
        m_grid->SetValue(QStringLiteral("StartYearRow"), details->StartYear);
        m_grid->SetValue(QStringLiteral("EndYearRow"), details->EndYear);
        m_grid->SetValue(QStringLiteral("ProductUrlRow"), details->Link);
        m_grid->SetValue(QStringLiteral("LargeDescriptionRow"), details->LargeDescription);
        m_grid->SetValue(QStringLiteral("UniversalRow"), details->Universal);
        m_grid->SetValue(QStringLiteral("NotesRow"), details->ApplicationNotes);
        m_grid->SetValue(QStringLiteral("CreateDateRow"), ProductInformationDateValue(details->CreateDate));
        m_grid->SetValue(QStringLiteral("UpdateDateRow"), ProductInformationDateValue(details->Updatedate));
        // Currency travels as ten-thousandths.
        m_grid->SetValue(QStringLiteral("MSRPPriceRow"), double(details->MSRPPrice) / 10000.0);
    }
    m_grid->setUpdatesEnabled(true);
}

} // namespace korv
