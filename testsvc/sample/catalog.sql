-- The product, forum and scheduling data of the test services: tables and
-- rows, after schema.sql and content.sql.

-- --- Products ----------------------------------------------------------------

-- A third level under the remote starters, and a branch without products.
INSERT INTO product_categories VALUES
  (111, 11, 'Digital Remote Starters'),
  (3, NULL, 'Video'), (31, 3, 'Headrest Monitors');

-- A manufacturer's contact details; hidden ones are left out of the
-- visible list.
CREATE TABLE manufacturer_contacts (
  manufacturer_id INTEGER PRIMARY KEY REFERENCES manufacturers,
  website         TEXT NOT NULL DEFAULT '',
  address1        TEXT NOT NULL DEFAULT '',
  address2        TEXT NOT NULL DEFAULT '',
  city            TEXT NOT NULL DEFAULT '',
  region          TEXT NOT NULL DEFAULT '',
  country         TEXT NOT NULL DEFAULT '',
  postal_code     TEXT NOT NULL DEFAULT '',
  phone           TEXT NOT NULL DEFAULT '',
  fax             TEXT NOT NULL DEFAULT '',
  email           TEXT NOT NULL DEFAULT '',
  visible         INTEGER NOT NULL DEFAULT 1,
  fit_guide       INTEGER NOT NULL DEFAULT 0
);
INSERT INTO manufacturers VALUES
  (4, 'Nordhaven Acoustics'), (5, 'Quintek Mobile'), (6, 'Arclight Video');
INSERT INTO manufacturer_contacts VALUES
  (1, 'www.voltline.example', '400 Dynamo Way', 'Suite 12', 'Tempe', 'AZ', 'USA', '85281',
   '480-555-0140', '480-555-0141', 'dealers@voltline.example', 1, 1),
  (2, 'www.corvane.example', '18 Harness Road', '', 'Troy', 'MI', 'USA', '48083',
   '248-555-0190', '', 'support@corvane.example', 1, 0),
  (3, 'www.basslund.example', 'Industrivej 7', '', 'Aarhus', '', 'Denmark', '8000',
   '+45 86 55 01 20', '', 'info@basslund.example', 1, 1),
  (4, 'www.nordhaven.example', '2 Quay Street', '', 'Halifax', 'NS', 'Canada', 'B3J 1S9',
   '902-555-0133', '902-555-0134', 'sales@nordhaven.example', 1, 0),
  (5, 'www.quintek.example', '77 Old Mill Lane', '', 'Dayton', 'OH', 'USA', '45402',
   '937-555-0177', '', '', 0, 0),
  (6, '', '', '', '', '', '', '', '', '', '', 0, 0);

-- The catalogue products. Ids 5001 to 5005 are those of the product rows of
-- the content tables; universal products fit any vehicle, and a product's
-- vehicles are those it is listed for.
CREATE TABLE catalog_products (
  product_id        INTEGER PRIMARY KEY,
  category_id       INTEGER NOT NULL REFERENCES product_categories,
  manufacturer_id   INTEGER NOT NULL REFERENCES manufacturers,
  part_number       TEXT NOT NULL,
  description       TEXT NOT NULL,
  link              TEXT NOT NULL DEFAULT '',
  image             TEXT NOT NULL DEFAULT '',
  instructions      TEXT NOT NULL DEFAULT '',
  universal         INTEGER NOT NULL DEFAULT 0,
  application_notes TEXT NOT NULL DEFAULT '',
  large_description TEXT NOT NULL DEFAULT '',
  create_date       TEXT NOT NULL,
  update_date       TEXT NOT NULL
);
CREATE TABLE product_attribute_groups (
  product_id    INTEGER NOT NULL REFERENCES catalog_products,
  group_id      INTEGER NOT NULL REFERENCES attribute_groups,
  PRIMARY KEY (product_id, group_id)
);
CREATE TABLE product_specs (
  spec_id       INTEGER PRIMARY KEY,
  product_id    INTEGER NOT NULL REFERENCES catalog_products,
  spec          TEXT NOT NULL,
  sort_order    INTEGER NOT NULL
);
CREATE TABLE product_vehicles (
  product_id    INTEGER NOT NULL REFERENCES catalog_products,
  vehicle_id    INTEGER NOT NULL REFERENCES vehicles,
  PRIMARY KEY (product_id, vehicle_id)
);

INSERT INTO catalog_products (product_id, category_id, manufacturer_id, part_number, description, link, image,
                              instructions, universal, application_notes, large_description, create_date,
                              update_date) VALUES
  (5001, 11,  1, 'VL-4200', 'Voltline 1-way remote starter', 'www.voltline.example/vl4200', 'StarterKit-Box.png',
   'StarterKit-Manual.pdf', 1, 'Add the bypass module on vehicles with a transponder key.',
   'A one-way remote starter with a 1500 ft range and keyless entry.', '2021-05-05', '2023-11-11'),
  (5002, 11,  1, 'VL-BP1', 'Voltline transponder bypass module', '', '', '', 1, '', '', '2021-05-05', '2021-05-05'),
  (5003, 11,  2, 'CV-TH4', 'Corvane T-harness for Ford trucks', '', '', '', 0,
   'Plugs in at the ignition switch; no wire cutting.', '', '2021-06-01', '2022-02-14'),
  (5004, 21,  3, 'BL-65C', 'Basslund 6.5 in coaxial speakers', 'www.basslund.example/bl65c', '', '', 0, '', '',
   '2020-09-10', '2024-01-05'),
  (5005, 11,  1, 'VL-KIT1', 'Voltline remote start kit', '', 'StarterKit-Box.png', '', 1, '', '',
   '2022-01-10', '2022-01-10'),
  (5006, 12,  1, 'VL-5900', 'Voltline 2-way remote starter with pager', '', '', '', 1, '', '',
   '2022-03-03', '2024-02-02'),
  (5007, 111, 4, 'NH-DRS1', 'Nordhaven digital remote start module', '', '', '', 1, '', '',
   '2023-04-18', '2023-04-18'),
  (5008, 21,  5, 'QT-CX6', 'Quintek 6 in coaxial speakers', '', '', '', 0, '', '', '2019-11-30', '2019-11-30');
INSERT INTO product_attribute_groups VALUES
  (5001, 10), (5001, 30), (5002, 30), (5003, 11), (5004, 20);
INSERT INTO product_specs VALUES
  (1, 5001, 'Range: 1500 ft', 1), (2, 5001, 'Outputs: 5 programmable', 2), (3, 5001, 'Current draw: 8 mA', 3);
INSERT INTO product_vehicles VALUES
  (5001, 101), (5001, 102), (5001, 205),
  (5002, 101), (5002, 102),
  (5003, 101), (5003, 102), (5003, 103),
  (5004, 101), (5004, 201),
  (5006, 205),
  (5008, 201);

-- --- Forums --------------------------------------------------------------------

CREATE TABLE forum_authors (
  author_id     INTEGER PRIMARY KEY,
  name          TEXT NOT NULL,
  signature     TEXT NOT NULL DEFAULT ''
);
CREATE TABLE forum_categories (
  category_id   INTEGER PRIMARY KEY,
  name          TEXT NOT NULL,
  sort_order    INTEGER NOT NULL
);
CREATE TABLE forums (
  forum_id      INTEGER PRIMARY KEY,
  category_id   INTEGER NOT NULL REFERENCES forum_categories,
  name          TEXT NOT NULL,
  description   TEXT NOT NULL,
  locked        INTEGER NOT NULL DEFAULT 0,
  sort_order    INTEGER NOT NULL
);
-- A topic's subject names the vehicle it is about as "[MAKE MODEL YEAR]".
CREATE TABLE forum_topics (
  topic_id      INTEGER PRIMARY KEY,
  forum_id      INTEGER NOT NULL REFERENCES forums,
  subject       TEXT NOT NULL,
  author_id     INTEGER NOT NULL REFERENCES forum_authors,
  num_views     INTEGER NOT NULL DEFAULT 0,
  locked        INTEGER NOT NULL DEFAULT 0,
  moved         INTEGER NOT NULL DEFAULT 0,
  poll_id       INTEGER NOT NULL DEFAULT 0,
  priority      INTEGER NOT NULL DEFAULT 0,
  sticky        INTEGER NOT NULL DEFAULT 0
);
-- The posts of a topic; the first one opens it.
CREATE TABLE forum_posts (
  thread_id       INTEGER PRIMARY KEY,
  topic_id        INTEGER NOT NULL REFERENCES forum_topics,
  author_id       INTEGER NOT NULL REFERENCES forum_authors,
  subject         TEXT NOT NULL,
  body            TEXT NOT NULL,
  create_date     TEXT NOT NULL,
  update_date     TEXT NOT NULL,
  show_signature  INTEGER NOT NULL DEFAULT 1,
  ip_address      TEXT NOT NULL DEFAULT ''
);

-- 3001 is the forum author of the sample shop.
INSERT INTO forum_authors VALUES
  (3001, 'HarborSound', 'Harbor Sound & Security - installs since 1998'),
  (3002, 'QTech.Dana', 'Dana, technical support'),
  (3003, 'NorthgateMike', '');
INSERT INTO forum_categories VALUES
  (1, 'Installation Help', 1), (2, 'Community', 2);
INSERT INTO forums VALUES
  (11, 1, 'Remote Start & Security', 'Wiring, bypass modules and programming', 0, 1),
  (12, 1, 'Audio & Video', 'Speakers, amplifiers, head units and video', 0, 2),
  (13, 1, 'Announcements', 'News from the support team', 1, 3),
  (21, 2, 'Shop Talk', 'Running an installation shop', 0, 1);
INSERT INTO forum_topics VALUES
  (101, 11, '[FORD F-150 2004] Ignition wire colour on the XLT', 3003, 41, 0, 0, 0, 0, 0),
  (102, 11, '[FORD F-150 2004] Bypass module needed?', 3001, 17, 0, 0, 0, 0, 0),
  (103, 11, 'Programming a 2-way pager', 3002, 88, 1, 0, 0, 1, 1),
  (104, 12, '[TOYOTA HILUX 2012] Door speaker size', 3003, 9, 0, 0, 0, 0, 0),
  (105, 12, 'Best 6.5 in coaxials?', 3001, 23, 0, 0, 0, 0, 0),
  (131, 13, 'Welcome to the forums', 3002, 240, 1, 0, 0, 2, 1),
  (211, 21, 'Scheduling busy Saturdays', 3003, 5, 0, 0, 0, 0, 0);
INSERT INTO forum_posts VALUES
  (1001, 101, 3003, 'Ignition wire colour on the XLT', 'Is the main ignition <b>red</b> or red/white on the 2004 XLT?',
   '2024-02-01 09:14', '2024-02-01 09:14', 1, '203.0.113.7'),
  (1002, 101, 3002, 'Re: Ignition wire colour on the XLT', 'Red at the key switch; red/white is the Lariat.',
   '2024-02-01 11:40', '2024-02-01 11:40', 1, '198.51.100.20'),
  (1003, 101, 3001, 'Re: Ignition wire colour on the XLT', 'Confirmed on two trucks this week.',
   '2024-02-02 08:05', '2024-02-02 08:05', 0, '192.0.2.44'),
  (1004, 102, 3001, 'Bypass module needed?', 'Does the XLT need a bypass with the factory alarm?',
   '2024-03-10 15:00', '2024-03-10 15:00', 1, '192.0.2.44'),
  (1005, 103, 3002, 'Programming a 2-way pager', 'Hold the lock button for five seconds, then ...',
   '2023-12-12 10:00', '2023-12-12 10:00', 1, '198.51.100.20'),
  (1006, 104, 3003, 'Door speaker size', 'What fits the Hilux front doors?',
   '2024-05-05 17:30', '2024-05-05 17:30', 1, '203.0.113.7'),
  (1007, 104, 3001, 'Re: Door speaker size', '6 x 9 in with an adapter.',
   '2024-05-06 07:55', '2024-05-06 08:10', 1, '192.0.2.44'),
  (1008, 105, 3001, 'Best 6.5 in coaxials?', 'Looking for a good budget pair.',
   '2024-06-01 12:00', '2024-06-01 12:00', 1, '192.0.2.44'),
  (1009, 131, 3002, 'Welcome to the forums', 'Please read the posting guide first.',
   '2019-01-10 09:00', '2019-01-10 09:00', 1, '198.51.100.20'),
  (1010, 211, 3003, 'Scheduling busy Saturdays', 'How many bays do you keep open?',
   '2024-07-07 18:20', '2024-07-07 18:20', 1, '203.0.113.7');

-- --- Scheduling --------------------------------------------------------------------

-- Times are days (with the time of day as the fraction) counted from an
-- anchor day: the day the data set was made (a kept data file keeps its
-- day, so its appointments stay on their dates), a fixed day in tests.
CREATE TABLE scheduling_anchor (day TEXT NOT NULL);
INSERT INTO scheduling_anchor VALUES (date('now', 'localtime'));
CREATE TABLE install_bays (
  company_id    INTEGER NOT NULL REFERENCES companies,
  bay_id        INTEGER NOT NULL,
  caption       TEXT NOT NULL,
  image_index   INTEGER NOT NULL,
  PRIMARY KEY (company_id, bay_id)
);
CREATE TABLE bay_installers (
  company_id    INTEGER NOT NULL REFERENCES companies,
  bay_id        INTEGER NOT NULL,
  sort_order    INTEGER NOT NULL,
  employee_id   TEXT NOT NULL,
  name          TEXT NOT NULL,
  phone         TEXT NOT NULL,
  PRIMARY KEY (company_id, bay_id, sort_order)
);
CREATE TABLE scheduling_options (
  company_id      INTEGER PRIMARY KEY REFERENCES companies,
  start_of_week   INTEGER NOT NULL,
  work_day_start  REAL NOT NULL,
  work_day_end    REAL NOT NULL,
  work_days       TEXT NOT NULL,   -- seven 0/1 flags, Sunday first
  invoice_paid    INTEGER NOT NULL,
  labels          TEXT NOT NULL,   -- seven captions separated by '|'
  show_time_as    TEXT NOT NULL    -- four captions separated by '|'
);
CREATE TABLE scheduled_installs (
  install_id      INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id      INTEGER NOT NULL REFERENCES companies,
  bays            TEXT NOT NULL,
  subject         TEXT NOT NULL,
  description     TEXT NOT NULL DEFAULT '',
  label_color     INTEGER NOT NULL DEFAULT 0,
  start_day       REAL NOT NULL,
  end_day         REAL NOT NULL,
  all_day         INTEGER NOT NULL DEFAULT 0,
  reminder        INTEGER NOT NULL DEFAULT 0,
  reminder_time   INTEGER NOT NULL DEFAULT 0,
  state           INTEGER NOT NULL DEFAULT 2,
  notes           TEXT NOT NULL DEFAULT '',
  work_order_id   TEXT NOT NULL DEFAULT '',
  customer_id     TEXT NOT NULL DEFAULT '',
  ro_number       TEXT NOT NULL DEFAULT '',
  make            TEXT NOT NULL DEFAULT '',
  model           TEXT NOT NULL DEFAULT '',
  year            INTEGER NOT NULL DEFAULT 0,
  body_type       TEXT NOT NULL DEFAULT '',
  trim_level      TEXT NOT NULL DEFAULT '',
  color           TEXT NOT NULL DEFAULT '',
  vin             TEXT NOT NULL DEFAULT '',
  odometer        TEXT NOT NULL DEFAULT '',
  license         TEXT NOT NULL DEFAULT '',
  vehicle_notes   TEXT NOT NULL DEFAULT '',
  right_hand_drive INTEGER NOT NULL DEFAULT 0,
  stock_number    TEXT NOT NULL DEFAULT ''
);
CREATE TABLE install_installers (
  install_id    INTEGER NOT NULL REFERENCES scheduled_installs ON DELETE CASCADE,
  sort_order    INTEGER NOT NULL,
  employee_id   TEXT NOT NULL,
  name          TEXT NOT NULL,
  phone         TEXT NOT NULL,
  PRIMARY KEY (install_id, sort_order)
);
CREATE TABLE install_transactions (
  install_id    INTEGER NOT NULL REFERENCES scheduled_installs ON DELETE CASCADE,
  sort_order    INTEGER NOT NULL,
  kind          INTEGER NOT NULL,   -- 0 estimate, 1 work order, 2 invoice
  txn_id        TEXT NOT NULL,
  PRIMARY KEY (install_id, sort_order)
);
CREATE TABLE qb_product_upcs (
  company_id    INTEGER NOT NULL REFERENCES companies,
  product_id    TEXT NOT NULL,
  upc           TEXT NOT NULL,
  PRIMARY KEY (company_id, product_id)
);
CREATE TABLE qb_id_numbers (
  number        INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id    INTEGER NOT NULL REFERENCES companies,
  qb_id         TEXT NOT NULL,
  UNIQUE (company_id, qb_id)
);
CREATE TABLE npd_submissions (
  company_id    INTEGER NOT NULL REFERENCES companies,
  submitted     TEXT NOT NULL
);

INSERT INTO install_bays VALUES
  (1001, 1, 'Bay 1', 0), (1001, 2, 'Bay 2', 1), (1001, 3, 'Audio Bay', 2),
  (1002, 1, 'Main Bay', 0);
-- The bays' default technicians are employees of the demo company
-- (testsvc/quickbooks/demo-company.sql).
INSERT INTO bay_installers VALUES
  (1001, 1, 1, '80000040-1262304000', 'Tom Tech', '555-0101'),
  (1001, 2, 1, '80000041-1262304000', 'Ana Installer', '555-0111'),
  (1001, 3, 1, '80000040-1262304000', 'Tom Tech', '555-0101'),
  (1001, 3, 2, '8004100B-1262304000', 'Will Fitter', '555-0112');
INSERT INTO scheduling_options VALUES
  (1001, 2, 0.333333333333333, 0.75, '0111111', 0,
   'Remote Start|Audio|Video|Security|Warranty||', 'Open|Pencilled in|Booked|Closed'),
  (1002, 0, 0.375, 0.708333333333333, '0111110', 1, '||||||', '|||');

-- Installs of the sample shop around the anchor day (0): last month, this
-- month, next month (all day) and one spanning two days; one of the second
-- shop. Label colours are the scheduler's standard ones (0x00BBGGRR); sales
-- orders, invoices, customers, employees and items are those of the
-- QuickBooks stand-in's demo company (testsvc/quickbooks/QBDemoCompany.h),
-- so the back office finds what an appointment points at. One install
-- shares two bays; the first has an estimate, a work order and an invoice.
-- The bar codes: the service knows the Wire Kit's, not the other demo
-- items'.
INSERT INTO scheduled_installs (install_id, company_id, bays, subject, description, label_color, start_day, end_day,
                                all_day, reminder, reminder_time, state, notes, work_order_id, customer_id, ro_number,
                                make, model, year, body_type, trim_level, color, vin, odometer, license,
                                vehicle_notes, right_hand_drive, stock_number) VALUES
  (1, 1001, '1', 'Remote start - Smith F-150', 'VL-4200 with bypass', 8689407, -35 + 0.375, -35 + 0.5, 0, 1, 15, 2,
   'Customer waits', '10004-1262304000', '80000001-1262304000', 'RO-5521', 'Ford', 'F-150', 2004, 'Pickup', 'XLT', 'Red',
   '1FTRW12W84KA00001', '84,210', 'ABC-1234', 'Aftermarket alarm removed', 0, ''),
  (2, 1001, '3', 'Speakers - Civic', 'BL-65C front doors', 15772282, 0.4166666666666667, 0.5416666666666666, 0, 0, 0, 2,
   '', '10002-1262304000', '80000002-1262304000', '', 'Honda', 'Civic', 2010, 'Sedan', 'LX', 'Blue',
   '2HGFA16538H300002', '61,002', 'XYZ-778', '', 0, 'ST-0042'),
  (3, 1001, '1,2', 'Fleet remote starts', 'Two Hilux trucks', 8053155, 1.333333333333333, 1.6666666666666667, 0, 0, 0, 1,
   '', '', '80000004-1262304000', '', 'Toyota', 'Hilux', 2012, 'Pickup', 'SR5', 'White',
   'JTFDE626100000003', '120,500', 'FLEET-3', '', 1, ''),
  (4, 1001, '2', 'Alarm check', '', 0, 33, 34, 1, 0, 0, 2,
   '', '10003-1262304000', '80000001-1262304000', '', 'Ford', 'F-150', 2004, 'Pickup', 'XLT', 'Red',
   '1FTRW12W84KA00001', '85,900', 'ABC-1234', '', 0, ''),
  (5, 1001, '3', 'Video install over two days', '', 12698049, 5 + 0.375, 6 + 0.6666666666666666, 0, 0, 0, 2,
   '', '', '80000005-1262304000', '', 'Subaru', 'Outback', 2013, 'Wagon', 'Limited', 'Green',
   '4S4BRDKC5D3200005', '40,100', 'OUT-13', '', 0, ''),
  (6, 1002, '1', 'Northgate install', '', 0, 0.375, 0.5, 0, 0, 0, 2,
   '', 'WO-9001', '90000001-1234567890', '', 'Volkswagen', 'Golf', 2009, 'Hatchback', 'GTI', '',
   '', '', '', '', 0, '');
INSERT INTO install_installers VALUES
  (1, 1, '80000040-1262304000', 'Tom Tech', '555-0101'),
  (2, 1, '', 'Bo Larsen', '555-0102'),
  (3, 1, '80000040-1262304000', 'Tom Tech', '555-0101'),
  (3, 2, '', 'Bo Larsen', '555-0102');
INSERT INTO install_transactions VALUES
  (1, 1, 0, '10001-1262304000'), (1, 2, 1, '10004-1262304000'), (1, 3, 2, '10005-1262304000'),
  (2, 1, 1, '10002-1262304000');
INSERT INTO qb_product_upcs VALUES
  (1001, '80000011-1262304000', '012345678905');
-- Transaction lines: a demo item whose UPC only the service knows.
INSERT INTO qb_product_upcs VALUES
  (1001, '8004100A-1262304000', '041000000026');

-- The demo week of the sample shop (39001 on), around the anchor day: an
-- appointment shared by two bays, an all-day one, one without a bay, one of
-- each label colour; the second Jones visit gives a VIN that only it has.
INSERT INTO scheduled_installs (install_id, company_id, bays, subject, description, label_color, start_day, end_day,
                                all_day, reminder, reminder_time, state, notes, work_order_id, customer_id, ro_number,
                                make, model, year, body_type, trim_level, color, vin, odometer, license,
                                vehicle_notes, right_hand_drive, stock_number) VALUES
  (39001, 1001, '1,3', 'Audio and remote start - Allen van', 'Amplifier, sub box and a two-way remote starter',
   8689407, 1 + 0.375, 1 + 0.5, 0, 0, 0, 2, 'Both bays: the sub box is built in the audio bay', '',
   '80000005-1262304000', '', 'Ford', 'Transit', 2012, 'Van', 'XLT', 'White', '1FTNE2EW0CDA39001', '12,400', 'ALN-552',
   '', 0, ''),
  (39002, 1001, '2', 'Bay 2 lift inspection', 'Yearly inspection of the lift', 12698049, 2, 3, 1, 0, 0, 3,
   '', '', '', '', '', '', 0, '', '', '', '', '', '', '', 0, ''),
  (39003, 1001, '1', 'Security system - Jones Accord', 'Alarm with tilt sensor and a starter kill', 8053155,
   0.5416666666666666, 0.625, 0, 1, 30, 2, 'Customer brings the spare key', '', '80000002-1262304000', '',
   'Honda', 'Accord', 2011, 'Sedan', 'EX', 'Silver', 'JHMCP26809C039003', '8,250', 'JNS-220', '', 0, ''),
  (39004, 1001, '2', 'Remote start - Smith truck', 'Second truck of the fleet', 16777215, 0.4166666666666667,
   0.4791666666666667, 0, 0, 0, 1, '', '', '80000001-1262304000', '', 'Ford', 'F-150', 2004, 'Pickup', 'XLT', 'Red',
   '1FTRW12W84KA39004', '90,100', 'ABC-5678', '', 0, ''),
  (39005, 1001, '3', 'Video headrests - 4 Wheel Outfitters', 'Two headrest screens', 15772282, -1 + 0.5833333333333334,
   -1 + 0.6666666666666666, 0, 0, 0, 2, '', '', '80000004-1262304000', '', 'Toyota', '4Runner', 2010, 'SUV',
   'Limited', 'Black', 'JTEBU5JR0A5039005', '55,000', 'FWO-4', '', 0, ''),
  (39006, 1001, '', 'Drop-off: Allen Audio', 'Vehicle left for tomorrow', 5287167, 0.6875, 0.7083333333333334, 0, 0,
   0, 0, '', '', '80000005-1262304000', '', '', '', 0, '', '', '', '', '', '', '', 0, '');
INSERT INTO install_installers VALUES
  (39001, 1, '80000040-1262304000', 'Tom Tech', '555-0101'),
  (39001, 2, '', 'Cy Apprentice', ''),
  (39003, 1, '80000040-1262304000', 'Tom Tech', '555-0101'),
  (39004, 1, '', 'Bo Larsen', '555-0102'),
  (39005, 1, '', 'Cy Apprentice', '');

-- The installer report's month (45301 on): before the anchor day, so that
-- one of them falls in the month before it whatever the day; on the 15th
-- -15 is the last day of the month before. Two technicians on two bays at
-- 17:00 on that last day, a non-employee, and a former employee (an id
-- QuickBooks no longer knows) who shares his name with a non-employee.
INSERT INTO scheduled_installs (install_id, company_id, bays, subject, description, label_color, start_day, end_day,
                                all_day, reminder, reminder_time, state, notes, work_order_id, customer_id) VALUES
  (45301, 1001, '1,2', 'Fleet alarms - closing day', 'Two trucks side by side', 8689407, -15 + 0.7083333333333334,
   -15 + 0.7916666666666666, 0, 0, 0, 2, '', '', '80000004-1262304000'),
  (45302, 1001, '3', 'Amplifier and sub - Jones', '', 15772282, -20 + 0.375, -20 + 0.5208333333333334, 0, 0, 0, 2,
   '', '', '80000002-1262304000'),
  (45303, 1001, '2', 'Alarm sensor swap', '', 8053155, -30 + 0.4166666666666667, -30 + 0.4791666666666667, 0, 0, 0,
   2, '', '', '80000001-1262304000'),
  (45304, 1001, '1', 'Remote start - Allen', '', 8689407, -45 + 0.3333333333333333, -45 + 0.5, 0, 0, 0, 2, '', '',
   '80000005-1262304000');
INSERT INTO install_installers VALUES
  (45301, 1, '80000040-1262304000', 'Tom Tech', '555-0101'),
  (45301, 2, '', 'Bo Larsen', '555-0102'),
  (45302, 1, '', 'Cy Apprentice', ''),
  (45303, 1, '80000099-1262304000', 'Bo Larsen', '555-0102'),
  (45304, 1, '80000040-1262304000', 'Tom Tech', '555-0101');

-- --- Product details and the manufacturers page (27500 on) -------------------

-- Two more contact cards, in the full list only: a first address line and
-- nothing else; a fax and no phone.
INSERT INTO manufacturers VALUES (27501, 'Westmark Audio'), (27502, 'Zephyr Mobile');
INSERT INTO manufacturer_contacts VALUES
  (27501, '', '9 Pier Road', '', '', '', '', '', '', '', '', 0, 0),
  (27502, 'www.zephyr.example', '300 Ember Court', '', 'Reno', 'NV', 'USA', '89501', '', '775-555-0166',
   'info@zephyr.example', 0, 0);
-- A product without a description, whose only image the server has no
-- checksum for (content.sql below).
INSERT INTO catalog_products (product_id, category_id, manufacturer_id, part_number, description, universal,
                              create_date, update_date) VALUES
  (27501, 12, 1, 'VL-PGR2', '', 1, '2024-03-01', '2024-03-01');

-- The transaction editor (43000 on): the appointment of the open work order 4301 and the one of the work order
-- 4302 whose invoice 4303 is paid in full (QuickBooks stand-in's demo company), a year ahead of the anchor day so
-- that the months other tests count stay as they are.
INSERT INTO scheduled_installs (install_id, company_id, bays, subject, description, label_color, start_day, end_day,
                                all_day, reminder, reminder_time, state, notes, work_order_id, customer_id, ro_number,
                                make, model, year, body_type, trim_level, color, vin, odometer, license,
                                vehicle_notes, right_hand_drive, stock_number) VALUES
  (43001, 1001, '1', 'Quinn Rivera', 'Two-way starter', 8689407, 400 + 0.375, 400 + 0.5, 0, 0, 0, 2,
   '', '43001-1262304000', '80043002-1262304000', '', 'Toyota', 'Tacoma', 2014, 'Pickup', 'SR5', 'Gray',
   '', '', '', '', 0, ''),
  (43002, 1001, '2', 'Morgan Miles', 'Labor', 8689407, 401 + 0.375, 401 + 0.5, 0, 0, 0, 2,
   '', '43002-1262304000', '80043001-1262304000', '', '', '', 0, '', '', '', '', '', '', '', 0, '');
INSERT INTO install_installers VALUES
  (43001, 1, '80000040-1262304000', 'Tom Tech', '555-0101'),
  (43002, 1, '80000040-1262304000', 'Tom Tech', '555-0101');
INSERT INTO install_transactions VALUES
  (43001, 1, 1, '43001-1262304000'),
  (43002, 1, 1, '43002-1262304000'), (43002, 2, 2, '43003-1262304000');
