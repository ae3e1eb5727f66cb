-- The sample content data set: a few makes and vehicles of the sample shop
-- (company 1001) with their attributes, documents and product maps.

INSERT INTO companies VALUES
  (1001, 'Harbor Sound & Security'),
  (1002, 'Northgate Mobile Audio');

-- Studebaker has no vehicles.
INSERT INTO makes VALUES
  (1, 'Ford'), (2, 'Honda'), (3, 'Toyota'), (4, 'Volkswagen'), (5, 'Subaru'), (6, 'Studebaker');
INSERT INTO models VALUES
  (10, 1, 'F-150'), (11, 1, 'Focus'),
  (20, 2, 'Civic'),
  (30, 3, 'Hilux'), (31, 3, 'Camry'),
  (40, 4, 'Golf'),
  (50, 5, 'Outback'),
  (60, 6, 'Champion');
INSERT INTO body_types VALUES
  (1, 'Sedan'), (2, 'Hatchback'), (3, 'Pickup'), (4, 'Wagon'), (5, 'Coupe');

-- 101 and 102 are the two steering sides of one trim; the Focus has an
-- empty trim and the Civic's arrive in lower case.
INSERT INTO vehicles (vehicle_id, model_id, year, body_type_id, trim, right_hand_drive, default_trim,
                      create_date, update_date) VALUES
  (101, 10, 2004, 3, 'XLT',     0, 1, '2019-03-01', '2024-11-04'),
  (102, 10, 2004, 3, 'XLT',     1, 0, '2019-03-01', '2024-06-12'),
  (103, 10, 2004, 3, 'Lariat',  0, 0, '2019-03-01', '2023-02-20'),
  (104, 10, 2006, 3, 'XL',      0, 1, '2019-05-14', '2022-09-30'),
  (110, 11, 2008, 1, '',        0, 1, '2020-01-09', '2021-07-15'),
  (111, 11, 2008, 2, 'SES',     0, 0, '2020-01-09', '2021-07-15'),
  (201, 20, 2010, 1, 'lx',      0, 1, '2020-08-21', '2024-01-05'),
  (202, 20, 2010, 5, 'si',      0, 0, '2020-08-21', '2024-01-05'),
  (205, 30, 2012, 3, 'SR5',     1, 1, '2021-02-02', '2025-02-17'),
  (206, 30, 2012, 3, 'SR5',     0, 0, '2021-02-02', '2025-02-17'),
  (210, 31, 2015, 1, 'LE',      0, 1, '2021-04-11', '2023-10-01'),
  (401, 40, 2009, 2, 'GTI',     0, 1, '2022-06-30', '2024-03-03'),
  (501, 50, 2013, 4, 'Limited', 0, 1, '2022-09-15', '2024-12-24');

INSERT INTO company_vehicles VALUES
  (1001, '17', 101), (1001, '42', 102), (1001, '118', 205),
  (1002, '17', 401);

-- Attributes. "Bypass module required" (1006) sits in two groups.
INSERT INTO attribute_categories VALUES
  (1, NULL, 'Remote Start & Security', 1),
  (2, NULL, 'Audio', 2),
  (3, 1,    'Immobilizer', 3);
INSERT INTO attribute_groups VALUES
  (10, 1, NULL, 'Ignition', 1),
  (11, 1, 10,   'Ignition Switch', 1),
  (12, 1, NULL, 'Door Locks', 2),
  (20, 2, NULL, 'Speakers', 1),
  (30, 3, NULL, 'Transponder', 1);
INSERT INTO attribute_types VALUES
  (1, 'String', 'Text', ''),
  (2, 'Boolean', 'Yes/No', 'No'),
  (3, 'Locale', 'Language', 'en-US'),
  (4, 'Image', 'Picture', ''),
  (5, 'Wire Color', 'Wire color', ''),
  (41, 'Length', 'Length (inches)', ''),
  (42, 'Length', 'Length (feet)', ''),
  (43, 'Weight', 'Weight (pounds)', '');
INSERT INTO attribute_pick_items VALUES
  (501, 5, 'Red'), (502, 5, 'Red/White'), (503, 5, 'Yellow'), (504, 5, 'Black'), (505, 5, 'White/Blue'),
  (301, 3, 'en-US'), (302, 3, 'fr-CA');
INSERT INTO attributes VALUES
  (1001, 5, 'Ignition wire', 'Main ignition feed at the key switch', ''),
  (1002, 1, 'Ignition wire location', 'Where to find the ignition harness', ''),
  (1003, 5, 'Starter wire', 'Crank output', ''),
  (1004, 1, 'Door lock type', 'How the factory locks are driven', ''),
  (1005, 2, 'Factory alarm', 'The vehicle has a factory alarm', 'No'),
  (1006, 2, 'Bypass module required', 'A transponder bypass is needed', 'No'),
  (1007, 1, 'Front speaker size', 'Door speaker size', ''),
  (1008, 4, 'Dash picture', 'The dash with the panels removed', ''),
  (1009, 3, 'Manual language', 'Language of the printed guide', 'en-US'),
  (1010, 41, 'Subwoofer box size', 'Room behind the rear seat, width X depth', ''),
  (1011, 42, 'Speaker cable run', 'Cable from the dash to the trunk', ''),
  (1012, 43, 'Amplifier weight', 'Weight the amplifier rack may carry', '');
INSERT INTO attribute_places VALUES
  (1001, NULL, 11, 1),
  (1002, NULL, 11, 2),
  (1003, NULL, 10, 1),
  (1006, NULL, 10, 2),
  (1004, NULL, 12, 1),
  (1005, 1, NULL, 1),
  (1006, NULL, 30, 1),
  (1007, NULL, 20, 1),
  (1008, NULL, 20, 2),
  (1009, 2, NULL, 1),
  (1010, NULL, 20, 3),
  (1011, NULL, 20, 4),
  (1012, NULL, 20, 5);
INSERT INTO attribute_values VALUES
  (101, 1001, 'Red'), (101, 1002, 'Steering column, white connector'), (101, 1003, 'Yellow'),
  (101, 1004, 'Negative pulse'), (101, 1005, 'Yes'), (101, 1006, 'Yes'), (101, 1007, '6.5 in'),
  (101, 1008, 'F150-Dash.png'), (101, 1009, 'en-US'),
  (102, 1001, 'Red'), (102, 1003, 'Yellow'), (102, 1006, 'Yes'), (102, 1007, '6.5 in'),
  (103, 1001, 'Red/White'), (103, 1006, 'No'),
  (201, 1001, 'Black'), (201, 1007, '6.5 in'), (201, 1010, '12" X 4"'), (201, 1011, '9'), (201, 1012, '4.5'),
  (205, 1001, 'White/Blue'), (205, 1003, 'Black'), (205, 1006, 'Yes'), (205, 1009, 'en-US');
INSERT INTO local_values VALUES
  (1001, 101, 1002, 'Behind the knee panel'),
  (1001, 205, 1007, '6 x 9 in'),
  (1002, 101, 1002, 'Under the dash, left of the column');

-- Documents.
INSERT INTO document_categories VALUES
  (1,  NULL, 'Installation Guides', '2019-01-10', '2024-05-02'),
  (11, 1,    'Remote Start',        '2019-01-10', '2024-05-02'),
  (12, 1,    'Audio',               '2019-01-10', '2023-08-19'),
  (2,  NULL, 'Pictures',            '2019-01-10', '2024-02-01'),
  (21, 2,    'Dash',                '2019-01-10', '2024-02-01'),
  (22, 2,    'Products',            '2019-01-10', '2023-11-11'),
  (3,  NULL, 'Wiring Diagrams',     '2024-03-01', '2024-03-01');
INSERT INTO documents (document_id, category_id, kind, name, file_name, universal, generated,
                       create_date, update_date) VALUES
  (1, 11, 3, 'F-150 Remote Start Guide',     'F150-RemoteStart.pdf',      0, 0, '2019-03-02', '2024-05-02'),
  (2, 12, 3, 'Civic Speaker Replacement',    'Civic-Speakers.pdf',        0, 0, '2020-08-22', '2023-08-19'),
  (3, 21, 1, 'F-150 Dash',                   'F150-Dash.png',             0, 0, '2019-03-02', '2024-02-01'),
  (4, 22, 0, 'Starter Kit Box',              'StarterKit-Box.png',        1, 0, '2021-05-05', '2023-11-11'),
  (5, 11, 2, 'Starter Kit Manual',           'StarterKit-Manual.pdf',     1, 0, '2021-05-05', '2023-11-11'),
  (6, 11, 3, 'Hilux Wiring Overview',        'Hilux-Wiring-Overview.pdf', 0, 1, '2021-02-03', '2025-02-17');
INSERT INTO document_vehicles VALUES
  (1, 101), (1, 102), (1, 103),
  (2, 201),
  (3, 101), (3, 102),
  (4, 101), (4, 205),
  (5, 101), (5, 205),
  (6, 205), (6, 206);

-- Products.
INSERT INTO product_categories VALUES
  (1, NULL, 'Remote Starters'), (11, 1, '1-Way Remote Starters'), (12, 1, '2-Way Remote Starters'),
  (2, NULL, 'Speakers'), (21, 2, 'Coaxial Speakers');
INSERT INTO manufacturers VALUES
  (1, 'Voltline'), (2, 'Corvane'), (3, 'Basslund');

-- Document pages: more file types in the audio guides, one for the sample
-- vehicle and one for another.
INSERT INTO documents (document_id, category_id, kind, name, file_name, universal, generated,
                       create_date, update_date) VALUES
  (27001, 12, 3, 'Amplifier Wiring Notes', 'Amplifier-Wiring.txt', 0, 1, '2022-05-09', '2023-01-20'),
  (27002, 12, 3, 'Subwoofer Box Drawing',  'Subwoofer-Box.png',    0, 1, '2022-04-01', '2024-06-12');
INSERT INTO document_vehicles VALUES (27001, 101), (27002, 205);
