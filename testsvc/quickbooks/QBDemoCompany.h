#pragma once

// Fixed ids of the stand-in's demo company (demo-company.sql), for tests and
// other test services.

namespace korv::testsvc::qbdemo {

inline constexpr char CompanyName[] = "Harbor Mobile Electronics";

// Customers and jobs
inline constexpr char CustomerSmith[] = "80000001-1262304000";      // "Smith & Sons", Visa on file
inline constexpr char CustomerJones[] = "80000002-1262304000";      // "Jill Jones", MasterCard on file
inline constexpr char JobJonesTruck[] = "80000003-1262304000";      // "Jill Jones:Truck Remote Start"
inline constexpr char CustomerFourWheel[] = "80000004-1262304000";  // "4 Wheel Outfitters" (before "A")
inline constexpr char CustomerAllen[] = "80000005-1262304000";      // "Allen Audio"
inline constexpr char CustomerInactive[] = "80000006-1262304000";   // "Zed Inactive", inactive

// Items, one of each kind
inline constexpr char ItemInstallLabor[] = "80000010-1262304000";   // ItemService "Install Labor", 75.00
inline constexpr char ItemWireKit[] = "80000011-1262304000";        // ItemNonInventory "Wire Kit"
inline constexpr char ItemShopSupplies[] = "80000012-1262304000";   // ItemOtherCharge "Shop Supplies"
inline constexpr char ItemRemoteStarter[] = "80000013-1262304000";  // ItemInventory "Remote Starter RS-200"
inline constexpr char ItemAmpRack[] = "80000014-1262304000";        // ItemInventoryAssembly "Amp Rack"
inline constexpr char ItemBayLift[] = "80000015-1262304000";        // ItemFixedAsset "Bay Lift"
inline constexpr char ItemSubtotal[] = "80000016-1262304000";       // ItemSubtotal "Subtotal"
inline constexpr char ItemDiscount[] = "80000017-1262304000";       // ItemDiscount "Loyalty Discount"
inline constexpr char ItemPayment[] = "80000018-1262304000";        // ItemPayment "Deposit"
inline constexpr char ItemSalesTax[] = "80000019-1262304000";       // ItemSalesTax "State Tax", 7.25 %
inline constexpr char ItemTaxGroup[] = "8000001A-1262304000";       // ItemSalesTaxGroup "Combined Tax"
inline constexpr char ItemStarterPackage[] = "8000001B-1262304000"; // ItemGroup "Remote Start Package" (1.5 hours labor)
inline constexpr char ItemOldSpeaker[] = "8000001C-1262304000";     // ItemInventory "Old Speaker", inactive

// Other lists
inline constexpr char TaxCodeTaxable[] = "80000020-1262304000";     // SalesTaxCode "Tax"
inline constexpr char TaxCodeNonTaxable[] = "80000021-1262304000";  // SalesTaxCode "Non"
inline constexpr char PaymentCash[] = "80000030-1262304000";
inline constexpr char PaymentCheck[] = "80000031-1262304000";
inline constexpr char PaymentVisa[] = "80000032-1262304000";
inline constexpr char PaymentMasterCard[] = "80000033-1262304000";
inline constexpr char EmployeeTech[] = "80000040-1262304000";       // "Tom Tech"
inline constexpr char ClassInstall[] = "80000050-1262304000";       // "Install"
inline constexpr char ClassInstallAudio[] = "80000051-1262304000";  // "Install:Audio"

// Transactions
inline constexpr char EstimateSmith[] = "10001-1262304000";         // Estimate 1001
inline constexpr char SalesOrderOpen[] = "10002-1262304000";        // SalesOrder 2001, open, 2 remote starters
inline constexpr char SalesOrderClosed[] = "10003-1262304000";      // SalesOrder 2002, manually closed
inline constexpr char SalesOrderInvoiced[] = "10004-1262304000";    // SalesOrder 2003, invoiced by 3001
inline constexpr char InvoicePaid[] = "10005-1262304000";           // Invoice 3001, paid by card
inline constexpr char InvoiceUnpaid[] = "10006-1262304000";         // Invoice 3002, 150.00 open
inline constexpr char PaymentByCard[] = "10007-1262304000";         // ReceivePayment of 3001
inline constexpr char InvoiceWheelLabor[] = "10101-1262304000";     // Invoice 3003, 100.00, paid by check 1045
inline constexpr char InvoiceWheelExtra[] = "10102-1262304000";     // Invoice 3004, 80.00, paid by check 1045
inline constexpr char PaymentByCheck[] = "10103-1262304000";        // ReceivePayment 1045 of 3003 and 3004

// Further list entries
inline constexpr char TermsSpecialOrder[] = "80000360-1262304000";  // StandardTerms "Special order", StdDueDays empty
inline constexpr char CustomerCredit[] = "80000361-1262304000";     // "Sandy Credit", a balance of -12.5
inline constexpr char ItemFuseCheck[] = "80000362-1262304000";      // ItemService "Fuse Check", 10.5
inline constexpr char ItemTradeIn[] = "80000363-1262304000";        // ItemDiscount "Trade-In Credit", 25.00 off, taxable
inline constexpr char SalesRepTom[] = "80000063-1262304000";        // SalesRep "TT", Tom Tech
inline constexpr char VendorTaxAgency[] = "8000006B-1262304000";    // "Oregon Dept. of Revenue", the tax vendor

// The weekly sales report's items and sale
inline constexpr char ItemAudio[] = "80004001-1262304000";           // "Audio"
inline constexpr char ItemAmplifiers[] = "80004002-1262304000";      // "Audio:Amplifiers"
inline constexpr char ItemX100[] = "80004003-1262304000";            // "Audio:Amplifiers:X100", 299.99, 4 on hand
inline constexpr char SalesReceiptLastWeek[] = "40001-1262304000";   // 2 X100 and 1.5 h labor, last Wednesday week
// Transaction lines (41000 on)
inline constexpr char ItemAmplifier[] = "80041001-1262304000";      // ItemInventory "Amplifier A6", 250.00, 6 on hand
inline constexpr char SalesOrderAmplifiers[] = "41001-1262304000";  // SalesOrder 4101 of May, open, 2 amplifiers
inline constexpr char ItemRushCharge[] = "80041002-1262304000";     // ItemOtherCharge "Rush Charge", 12.5 %, non-taxable
inline constexpr char ItemCoupon[] = "80041003-1262304000";         // ItemOtherCharge "Coupon", -10 %
inline constexpr char ItemBenchTest[] = "80041004-1262304000";      // ItemService "Bench Test", 10.00
inline constexpr char ItemDisposalFee[] = "80041005-1262304000";    // ItemOtherCharge "Disposal Fee", 10 %
inline constexpr char ItemBenchPackage[] = "80041006-1262304000";   // ItemGroup "Tune-Up Package": 2 x Bench Test, Disposal Fee
inline constexpr char ItemFeeFirstPackage[] = "80041007-1262304000"; // ItemGroup "Tune-Up, Fee First": Disposal Fee, 2 x Bench Test
inline constexpr char ItemRetiredKits[] = "80041008-1262304000";    // ItemNonInventory, inactive
inline constexpr char ItemOrphanKit[] = "80041009-1262304000";      // active, under "Retired Kits"
inline constexpr char ItemSpeakerGrille[] = "8004100A-1262304000";  // ItemNonInventory, UPC mapped on the service only
inline constexpr char EmployeeFitter[] = "8004100B-1262304000";     // "Will Fitter"
inline constexpr char UpcAmplifier[] = "041000000019";              // the amplifier's "UPC" custom field
inline constexpr char UpcSpeakerGrille[] = "041000000026";          // on the scheduling service only

// Customers page and form
inline constexpr char CustomerBaxter[] = "80042001-1262304000";     // "Baxter Marine", Country, Amex on file, Addr3
inline constexpr char JobBaxterStereo[] = "80042002-1262304000";    // "Baxter Marine:Boat Stereo"
inline constexpr char JobBaxterZone[] = "80042003-1262304000";      // "Baxter Marine:Boat Stereo:Second Zone"
inline constexpr char CustomerBrown[] = "80042004-1262304000";      // "Bianca Brown"
inline constexpr char CustomerCarter[] = "80042005-1262304000";     // "Chris Carter", Country "Canada"
inline constexpr char CustomerSeventh[] = "80042006-1262304000";    // "7th Street Sound" (before "A")
inline constexpr char CustomerAmpersand[] = "80042007-1262304000";  // "&Co Customs" (before "A")
inline constexpr char JobOfInactive[] = "80042008-1262304000";      // "Zed Inactive:Old Job"
inline constexpr char CustomerTypeRetail[] = "80000066-1262304000"; // "Retail"
inline constexpr char CustomerTypeDealer[] = "80000067-1262304000"; // "Dealer"
inline constexpr char PriceLevelDealer[] = "80000068-1262304000";   // "Dealer 10% off"
inline constexpr char ShipMethodUps[] = "8000006A-1262304000";      // "UPS"
// Receiving payments
inline constexpr char CustomerPayne[] = "80044001-1262304000";      // "Pat Payne", invoices due 80 and 50, Visa on file
inline constexpr char CustomerFleet[] = "80044002-1262304000";      // "Fleet Thirty", 30 open invoices of 11 to 40
inline constexpr char CustomerNopay[] = "80044003-1262304000";      // "Nora Nopay", no invoices
inline constexpr char InvoicePayne80[] = "44001-1262304000";        // Invoice 4401, 80.00 open
inline constexpr char InvoicePayne50[] = "44002-1262304000";        // Invoice 4402, 50.00 open

// Print forms (45100 on), dated days before the file is seeded
inline constexpr char CustomerQuinn[] = "80045100-1262304000";        // "Quinn Printer": Addr1 to Addr4, Vancouver BC, Canada
inline constexpr char WorkOrderElevenLines[] = "45101-1262304000";    // SalesOrder 4511: 11 lines, the discount third under its grille
inline constexpr char WorkOrderNoLines[] = "45102-1262304000";        // SalesOrder 4512 without lines
inline constexpr char InvoicePaidInCash[] = "45103-1262304000";       // Invoice 4513, 171.40, paid by 4515
inline constexpr char InvoiceOpenQuinn[] = "45104-1262304000";        // Invoice 4514, 55.74 open, Net 30
inline constexpr char PaymentCashQuinn[] = "45105-1262304000";        // ReceivePayment 4515: 200.00 cash, 171.40 applied
inline constexpr char EstimateQuinn[] = "45106-1262304000";           // Estimate 4516, three lines
// Transactions page (45200 on)
inline constexpr char EstimateCarterMay[] = "45201-1262304000";     // Estimate 5201, 2010-05-20, 60.00
inline constexpr char EstimateCarterJune[] = "45202-1262304000";    // Estimate 5202, 2010-06-01, 100.00 + 7.25 tax
inline constexpr char SalesOrderCarterJuly[] = "45203-1262304000";  // SalesOrder 5203, 2010-07-01, 200.00, shipped by UPS
inline constexpr char InvoiceCarterPaid[] = "45204-1262304000";     // Invoice 5204, 2010-08-02, 300.00, paid
inline constexpr char InvoiceCarterOpen[] = "45205-1262304000";     // Invoice 5205, 2010-08-31, 50.00 open
inline constexpr char InvoiceCarterLate[] = "45206-1262304000";     // Invoice 5206, 2010-09-20, 75.00 open
inline constexpr char EstimateBrownJuly[] = "45207-1262304000";     // Estimate 5207, 2010-07-15, 300.00
inline constexpr char SalesOrderBrownAugust[] = "45208-1262304000"; // SalesOrder 5208, 2010-08-10, 120.00
inline constexpr char SalesOrderBrownRecent[] = "45209-1262304000"; // SalesOrder 5209, two days before seeding, 150.00
inline constexpr char SalesOrderCarterRecent[] = "45210-1262304000"; // SalesOrder 5210, five days before seeding, 225.00

// The transaction editor (43000 on)
inline constexpr char CustomerMiles[] = "80043001-1262304000";      // "Morgan Miles", bill-to of five lines, Country
inline constexpr char CustomerRivera[] = "80043002-1262304000";     // "Quinn Rivera", Net 30, TT, Tax, State Tax
inline constexpr char SalesOrderRivera[] = "43001-1262304000";      // SalesOrder 4301, 10 days ago, open, appointment 43001
inline constexpr char SalesOrderMilesPaid[] = "43002-1262304000";   // SalesOrder 4302, 12 days ago, invoiced by 4303
inline constexpr char InvoiceMilesPaid[] = "43003-1262304000";      // Invoice 4303, 150.00, paid in full
inline constexpr char SalesOrderRiveraClosed[] = "43005-1262304000"; // SalesOrder 4305, 14 days ago, manually closed
inline constexpr char EstimateRivera[] = "43006-1262304000";        // Estimate 4306, 5 days ago, one amplifier

} // namespace korv::testsvc::qbdemo
