-- The attribute grid and the tabular wiring groups (ids from 29000): for the
-- sample vehicle 101 an attribute of every editor kind ("YES" and "No"
-- Booleans, a Locale, an Integer, a Float, a Note, an Image whose picture is
-- a content file, a pick list and a company-local value), help texts with
-- "QRX" and "qrx", a group whose products come from manufacturers ranked
-- (by the tests) 2, unranked, 1, 1 and one left out of the visible list,
-- a common-install category of two attributes, and a tabular category of
-- three groups: width hints 50, 0, -5 and 100, row orders -1, 0 and 2, a
-- row of fixed texts only, a fixed text that reads as an attribute id, an
-- image cell, an all-blank column and an all-blank group.

INSERT INTO attribute_types VALUES
  (29001, 'Integer', 'Number', ''),
  (29002, 'Float', 'Decimal', ''),
  (29003, 'Note', 'Note', '');
INSERT INTO attribute_categories VALUES
  (29000, NULL, 'Installation Data', 29);
INSERT INTO attribute_groups VALUES
  (29010, 29000, NULL,  'Measurements',   1),
  (29011, 29000, NULL,  'Wiring Notes',   2),
  (29012, 29000, NULL,  'Accessories',    3),
  (29013, 29000, 29011, 'Spare Circuits', 1);
INSERT INTO attributes VALUES
  (29001, 2,     'Factory remote',     'Checked by QRX on the bench; qrx keeps the notes', ''),
  (29002, 2,     'Aftermarket alarm',  'An alarm fitted after sale', 'No'),
  (29003, 3,     'Canadian model',     'Daytime running lights fitted', ''),
  (29004, 29001, 'Door count',         'Doors with lock actuators', ''),
  (29005, 29002, 'Battery voltage',    'Resting voltage with the engine off', ''),
  (29006, 29003, 'Installer note',     'Free notes of the shop', ''),
  (29007, 4,     'Kick panel picture', 'The driver''s kick panel opened', ''),
  (29008, 5,     'Parking light wire', 'Output of the light switch', ''),
  (29009, 1,     'Tach wire location', 'Where QRX found the tach signal', ''),
  (29010, 1,     'Accessory power',    'Fuse for accessories', ''),
  (29011, 1,     'Spare circuit',      'Unused circuit', '');
INSERT INTO attribute_places VALUES
  (29001, 29000, NULL,  1),
  (29002, 29000, NULL,  2),
  (29003, 29000, NULL,  3),
  (29004, NULL,  29010, 1),
  (29005, NULL,  29010, 2),
  (29006, NULL,  29011, 1),
  (29007, NULL,  29011, 2),
  (29008, NULL,  29011, 3),
  (29009, NULL,  29011, 4),
  (29011, NULL,  29013, 1),
  (29010, NULL,  29012, 1);
INSERT INTO attribute_values VALUES
  (101, 29001, 'YES'), (101, 29002, 'No'), (101, 29003, 'YES'), (101, 29004, '4'), (101, 29005, '12.6'),
  (101, 29006, 'Route along the factory loom'), (101, 29007, 'F150-Dash.png'), (101, 29008, 'Red/White'),
  (101, 29009, 'Behind the cluster'), (101, 29010, 'Fuse 12');
INSERT INTO local_values VALUES
  (1001, 101, 29009, 'Left kick panel');

-- Products of the "Accessories" group: one per manufacturer; the last one's
-- maker is hidden from the visible manufacturer list.
INSERT INTO product_categories VALUES (29000, 1, 'Starter Accessories');
INSERT INTO manufacturers VALUES
  (29001, 'Alder Security'), (29002, 'Birch Electronics'), (29003, 'Cedar Mobile'), (29004, 'Dogwood Audio'),
  (29005, 'Elm Interfaces');
INSERT INTO manufacturer_contacts (manufacturer_id, visible) VALUES (29005, 0);
INSERT INTO catalog_products (product_id, category_id, manufacturer_id, part_number, description, universal,
                              create_date, update_date) VALUES
  (29001, 29000, 29001, 'AS-100', 'Alder door trigger harness', 0, '2024-02-01', '2024-02-01'),
  (29002, 29000, 29002, 'BE-200', 'Birch relay pack', 0, '2024-02-01', '2024-02-01'),
  (29003, 29000, 29003, 'CM-300', 'Cedar hood pin switch', 0, '2024-02-01', '2024-02-01'),
  (29004, 29000, 29004, 'DA-400', 'Dogwood line output adapter', 0, '2024-02-01', '2024-02-01'),
  (29005, 29000, 29005, 'EI-500', 'Elm data interface', 0, '2024-02-01', '2024-02-01');
INSERT INTO product_attribute_groups VALUES
  (29001, 29012), (29002, 29012), (29003, 29012), (29004, 29012), (29005, 29012);
INSERT INTO product_vehicles VALUES
  (29001, 101), (29002, 101), (29003, 101), (29004, 101), (29005, 101);

INSERT INTO common_install_categories VALUES
  (29000, NULL, 'Installation Check', 29, '2024-02-01', '2024-02-01');
INSERT INTO common_install_attributes VALUES
  (29000, 29001, '2024-02-01', '2024-02-01'), (29000, 29009, '2024-02-01', '2024-02-01');

INSERT INTO horizontal_categories VALUES
  (29000, NULL, 'Harness Tables', 3, '2024-02-01', '2024-02-01');
INSERT INTO horizontal_groups VALUES
  (29001, 29000, 'Connector A',  1, '2024-02-01', '2024-02-01'),
  (29002, 29000, 'Connector B',  2, '2024-02-01', '2024-02-01'),
  (29003, 29000, 'Measurements', 3, '2024-02-01', '2024-02-01');
INSERT INTO horizontal_columns VALUES
  (29001, 29001, 'Colour',   1, 50,  '2024-02-01', '2024-02-01'),
  (29002, 29001, 'Location', 2, 0,   '2024-02-01', '2024-02-01'),
  (29003, 29001, 'Picture',  3, -5,  '2024-02-01', '2024-02-01'),
  (29004, 29001, 'Spare',    4, 100, '2024-02-01', '2024-02-01'),
  (29005, 29002, 'Pin',      1, 100, '2024-02-01', '2024-02-01'),
  (29006, 29002, 'Signal',   2, 100, '2024-02-01', '2024-02-01'),
  (29007, 29003, 'Value',    1, 100, '2024-02-01', '2024-02-01');
INSERT INTO horizontal_rows VALUES
  (29001, 29001, 'Ignition',       -1, '2024-02-01', '2024-02-01'),
  (29002, 29001, 'Parking lights', 0,  '2024-02-01', '2024-02-01'),
  (29003, 29001, 'Notes only',     1,  '2024-02-01', '2024-02-01'),
  (29004, 29001, 'Tach',           2,  '2024-02-01', '2024-02-01'),
  (29005, 29002, 'Pin 1',          1,  '2024-02-01', '2024-02-01'),
  (29006, 29003, 'Door count',     0,  '2024-02-01', '2024-02-01'),
  (29007, 29003, 'Battery',        1,  '2024-02-01', '2024-02-01');
INSERT INTO horizontal_cells VALUES
  (29001, 29001, 1001,  NULL,        '2024-02-01', '2024-02-01', 29001),
  (29002, 29001, 1002,  NULL,        '2024-02-01', '2024-02-01', 29001),
  (29003, 29001, 29007, NULL,        '2024-02-01', '2024-02-01', 29001),
  (29004, 29001, 29002, NULL,        '2024-02-01', '2024-02-01', 29001),
  (29001, 29002, 29008, NULL,        '2024-02-01', '2024-02-01', 29001),
  (29002, 29002, NULL,  '29009',     '2024-02-01', '2024-02-01', 29001),
  (29004, 29002, 29011, NULL,        '2024-02-01', '2024-02-01', 29001),
  (29001, 29003, NULL,  'See guide', '2024-02-01', '2024-02-01', 29001),
  (29002, 29003, NULL,  'n/a',       '2024-02-01', '2024-02-01', 29001),
  (29001, 29004, NULL,  'Grey',      '2024-02-01', '2024-02-01', 29001),
  (29002, 29004, 29009, NULL,        '2024-02-01', '2024-02-01', 29001),
  (29005, 29005, NULL,  '1',         '2024-02-01', '2024-02-01', 29002),
  (29006, 29005, 29002, NULL,        '2024-02-01', '2024-02-01', 29002),
  (29007, 29006, 29004, NULL,        '2024-02-01', '2024-02-01', 29003),
  (29007, 29007, 29005, NULL,        '2024-02-01', '2024-02-01', 29003);
