-- The content tables of the data services: common installs, the tabular
-- (horizontal) install groups and the tables of one product. Dates are
-- texts as in content.sql; the services turn them into date-times.

CREATE TABLE common_install_categories (
  category_id   INTEGER PRIMARY KEY,
  parent_id     INTEGER REFERENCES common_install_categories,
  caption       TEXT,
  sort_order    INTEGER NOT NULL,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL
);
CREATE TABLE common_install_attributes (
  category_id   INTEGER NOT NULL REFERENCES common_install_categories,
  attribute_id  INTEGER NOT NULL REFERENCES attributes,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL,
  PRIMARY KEY (category_id, attribute_id)
);
CREATE TABLE horizontal_categories (
  category_id   INTEGER PRIMARY KEY,
  parent_id     INTEGER REFERENCES horizontal_categories,
  caption       TEXT,
  sort_order    INTEGER NOT NULL,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL
);
-- One group is one grid; its columns, rows and filled cells.
CREATE TABLE horizontal_groups (
  group_id      INTEGER PRIMARY KEY,
  category_id   INTEGER NOT NULL REFERENCES horizontal_categories,
  caption       TEXT,
  sort_order    INTEGER NOT NULL,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL
);
CREATE TABLE horizontal_columns (
  column_id     INTEGER PRIMARY KEY,
  group_id      INTEGER NOT NULL REFERENCES horizontal_groups,
  caption       TEXT,
  sort_order    INTEGER NOT NULL,
  width_hint    INTEGER NOT NULL,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL
);
CREATE TABLE horizontal_rows (
  row_id        INTEGER PRIMARY KEY,
  group_id      INTEGER NOT NULL REFERENCES horizontal_groups,
  caption       TEXT,
  sort_order    INTEGER NOT NULL,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL
);
-- An attribute cell names an attribute; a text cell has no attribute.
CREATE TABLE horizontal_cells (
  column_id     INTEGER NOT NULL REFERENCES horizontal_columns,
  row_id        INTEGER NOT NULL REFERENCES horizontal_rows,
  attribute_id  INTEGER REFERENCES attributes,
  static_text   TEXT,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL,
  group_id      INTEGER NOT NULL REFERENCES horizontal_groups,
  PRIMARY KEY (column_id, row_id)
);

-- Products, as far as the product tables show them.
CREATE TABLE products (
  product_id      INTEGER PRIMARY KEY,
  manufacturer_id INTEGER NOT NULL REFERENCES manufacturers,
  part_number     TEXT NOT NULL,
  description     TEXT NOT NULL
);
CREATE TABLE product_accessories (
  product_id    INTEGER NOT NULL REFERENCES products,
  accessory_id  INTEGER NOT NULL REFERENCES products,
  required      INTEGER NOT NULL DEFAULT 0,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL,
  PRIMARY KEY (product_id, accessory_id)
);
CREATE TABLE product_features (
  feature_id    INTEGER PRIMARY KEY,
  feature       TEXT NOT NULL
);
CREATE TABLE product_feature_values (
  product_id    INTEGER NOT NULL REFERENCES products,
  feature_id    INTEGER NOT NULL REFERENCES product_features,
  value         INTEGER,
  PRIMARY KEY (product_id, feature_id)
);
CREATE TABLE product_vehicle_notes (
  vehicle_id    INTEGER NOT NULL REFERENCES vehicles,
  product_id    INTEGER NOT NULL REFERENCES products,
  notes         TEXT NOT NULL,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL,
  PRIMARY KEY (vehicle_id, product_id)
);
-- The documents of a product, in its order (documents of content.sql).
CREATE TABLE product_documents (
  product_id    INTEGER NOT NULL REFERENCES products,
  document_id   INTEGER NOT NULL REFERENCES documents,
  sort_order    INTEGER NOT NULL,
  create_date   TEXT NOT NULL,
  update_date   TEXT NOT NULL,
  PRIMARY KEY (product_id, document_id)
);

-- Common installs: which attributes each category lists.
INSERT INTO common_install_categories VALUES
  (1, NULL, 'Remote Start',  1, '2020-02-01', '2025-01-20'),
  (2, NULL, 'Security',      2, '2020-02-01', '2024-06-11'),
  (3, 1,    'Ignition',      1, '2020-02-01', '2025-01-20');
INSERT INTO common_install_attributes VALUES
  (1, 1001, '2020-02-01', '2020-02-01'), (1, 1003, '2020-02-01', '2020-02-01'),
  (2, 1005, '2020-02-01', '2020-02-01'), (2, 1006, '2020-02-01', '2024-06-11'),
  (3, 1001, '2020-02-01', '2020-02-01'), (3, 1002, '2021-09-14', '2025-01-20');

-- Tabular groups: "Ignition Harness" of attribute cells with their labels,
-- "Door Lock Pins" mostly of text cells.
INSERT INTO horizontal_categories VALUES
  (1, NULL, 'Wiring',              1, '2019-05-01', '2024-11-04'),
  (2, 1,    'Remote Start Wiring', 1, '2019-05-01', '2024-11-04');
INSERT INTO horizontal_groups VALUES
  (10, 2, 'Ignition Harness', 1, '2019-05-01', '2024-11-04'),
  (11, 2, 'Door Lock Pins',   2, '2019-05-01', '2023-03-08');
INSERT INTO horizontal_columns VALUES
  (101, 10, 'Wire',     1, 100, '2019-05-01', '2019-05-01'),
  (102, 10, 'Colour',   2, 0,   '2019-05-01', '2019-05-01'),
  (111, 11, 'Pin',      1, 60,  '2019-05-01', '2019-05-01'),
  (112, 11, 'Function', 2, 150, '2019-05-01', '2023-03-08');
INSERT INTO horizontal_rows VALUES
  (201, 10, 'Ignition', 1, '2019-05-01', '2019-05-01'),
  (202, 10, 'Starter',  2, '2019-05-01', '2019-05-01'),
  (211, 11, 'Pin 1',    1, '2019-05-01', '2019-05-01'),
  (212, 11, 'Pin 2',    2, '2019-05-01', '2023-03-08');
INSERT INTO horizontal_cells VALUES
  (101, 201, NULL, 'Ignition wire', '2019-05-01', '2019-05-01', 10),
  (102, 201, 1001, NULL,            '2019-05-01', '2019-05-01', 10),
  (101, 202, NULL, 'Starter wire',  '2019-05-01', '2019-05-01', 10),
  (102, 202, 1003, NULL,            '2019-05-01', '2024-11-04', 10),
  (111, 211, NULL, '1',             '2019-05-01', '2019-05-01', 11),
  (112, 211, NULL, 'Lock (-)',      '2019-05-01', '2019-05-01', 11),
  (111, 212, NULL, '2',             '2019-05-01', '2019-05-01', 11),
  (112, 212, 1004, NULL,            '2019-05-01', '2023-03-08', 11);

-- Products: the remote starter 5001 has two accessories and is itself an
-- accessory of the kit 5005; the speakers 5004 have none either way.
INSERT INTO products VALUES
  (5001, 1, 'VL-4200', 'Voltline 1-way remote starter'),
  (5002, 1, 'VL-BP1',  'Voltline transponder bypass module'),
  (5003, 2, 'CV-TH4',  'Corvane T-harness for Ford trucks'),
  (5004, 3, 'BL-65C',  'Basslund 6.5 in coaxial speakers'),
  (5005, 1, 'VL-KIT1', 'Voltline remote start kit');
INSERT INTO product_accessories VALUES
  (5001, 5002, 1, '2021-05-05', '2023-11-11'),
  (5001, 5003, 0, '2021-05-05', '2021-05-05'),
  (5005, 5001, 1, '2022-01-10', '2022-01-10');
INSERT INTO product_features VALUES
  (1, 'Keyless entry'), (2, 'Two-way pager'), (3, 'Range over 1000 ft');
INSERT INTO product_feature_values VALUES
  (5001, 1, 1), (5001, 2, 0), (5001, 3, NULL),
  (5004, 1, 0);
INSERT INTO product_vehicle_notes VALUES
  (101, 5001, 'Needs the bypass module for the factory immobilizer.', '2021-05-05', '2023-11-11'),
  (205, 5001, 'A hood pin switch is required.',                        '2021-06-01', '2021-06-01');
-- Two images: the F-150 dash (a vehicle image) and the kit box (a product image).
INSERT INTO product_documents VALUES
  (5001, 3, 1, '2021-05-05', '2021-05-05'),
  (5001, 4, 2, '2021-05-05', '2023-11-11');

-- Product details (27500 on): the bytes of VL-PGR2's image are made so that
-- their CRC-32 is 0, the server's word for "no checksum": it is never
-- fetched. Not published, so the document lists leave it out.
INSERT INTO documents (document_id, category_id, kind, name, file_name, universal, publish, generated,
                       create_date, update_date) VALUES
  (27501, 22, 0, 'Pager Remote', 'Pager-Remote-Pending.png', 0, 0, 0, '2024-03-01', '2024-03-01');
INSERT INTO products VALUES (27501, 1, 'VL-PGR2', '');
INSERT INTO product_documents VALUES (27501, 27501, 1, '2024-03-01', '2024-03-01');
