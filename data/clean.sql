-- The empty database every new store starts from. The build turns this script into
-- dist/clean.db; no code of the program creates tables.
--
-- Row-id keys use AUTOINCREMENT so that an id, once given, is never given again: articles,
-- word rows and read-list members that still point at a deleted source or article must not
-- be taken over by a new one.

BEGIN TRANSACTION;

CREATE TABLE tblVersion (
  DBVersion INTEGER
);
INSERT INTO tblVersion (DBVersion) VALUES (1);

-- Names of the source types, written into the reading log.
CREATE TABLE tblSourceType (
  sourceTypeID INTEGER PRIMARY KEY,
  typeName TEXT
);
INSERT INTO tblSourceType (sourceTypeID, typeName) VALUES (0, 'RSS');
INSERT INTO tblSourceType (sourceTypeID, typeName) VALUES (1, 'Feed');
INSERT INTO tblSourceType (sourceTypeID, typeName) VALUES (2, 'Atom');
INSERT INTO tblSourceType (sourceTypeID, typeName) VALUES (3, 'Other');
INSERT INTO tblSourceType (sourceTypeID, typeName) VALUES (4, 'Web page');
INSERT INTO tblSourceType (sourceTypeID, typeName) VALUES (5, 'Other');
INSERT INTO tblSourceType (sourceTypeID, typeName) VALUES (6, 'E-mail');
INSERT INTO tblSourceType (sourceTypeID, typeName) VALUES (7, 'RDF');
INSERT INTO tblSourceType (sourceTypeID, typeName) VALUES (8, 'Read list');

CREATE TABLE tblSourceCategory (
  categoryID INTEGER PRIMARY KEY AUTOINCREMENT,
  categoryName TEXT,
  parentID INTEGER,
  DateAdded TEXT
);

CREATE TABLE tblSource (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT,
  url TEXT,
  domainName TEXT,
  dateupdated TEXT,
  categoryID INTEGER,
  parseError INTEGER,
  Score INTEGER,
  AutoUpdate INTEGER,
  Image TEXT,
  CSSFile TEXT,
  Language TEXT,
  ShowPopUp INTEGER,
  userscore INTEGER,
  description TEXT,
  sourcetype INTEGER,
  -- No declared type: feeds store a number, web pages the text their reader keeps, and both
  -- must come back exactly as written.
  httpContentLength,
  emailFilter TEXT,
  -- Only the update of a feed sets it; the reading-log export selects private = 0.
  private INTEGER DEFAULT 0,
  userid INTEGER,
  dateadded TEXT
);

CREATE TABLE tblItem (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT,
  url TEXT,
  description TEXT,
  sourceID INTEGER,
  htmldescription TEXT,
  crawlID INTEGER,
  author TEXT,
  published TEXT,
  guid TEXT,
  dateadded TEXT,
  comment TEXT,
  flesch INTEGER,
  words INTEGER,
  images INTEGER,
  itemsize INTEGER,
  preposition INTEGER,
  verb INTEGER,
  adverb INTEGER,
  adjective INTEGER,
  noun INTEGER,
  pronoun INTEGER,
  unknown INTEGER,
  male INTEGER,
  female INTEGER,
  markItem INTEGER,
  dateadded_daynum INTEGER,
  score INTEGER,
  density REAL,
  media TEXT,
  permalinksource TEXT,
  readtime INTEGER,
  -- The insertion leaves these four to their defaults: no flag, never read, not uploaded,
  -- no interest mark.
  flagID INTEGER DEFAULT -1,
  DateLastRead TEXT,
  uploaded INTEGER DEFAULT 0,
  interest INTEGER DEFAULT 0
);
-- An article is saved by its guid: one row per guid.
CREATE UNIQUE INDEX ixItemGuid ON tblItem (guid);
CREATE INDEX ixItemSource ON tblItem (sourceID);
CREATE INDEX ixItemDayNum ON tblItem (dateadded_daynum);
-- The articles the scoring run has still to score, in id order: only those rows are in it.
CREATE INDEX ixItemUnscored ON tblItem (ID) WHERE score = -1 OR score IS NULL;

CREATE TABLE tblWord (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  word TEXT,
  wordtype TEXT
);
-- Words are looked up with LIKE, which compares ASCII letters without regard to case and can
-- use only an index of that collation.
CREATE INDEX ixWordWord ON tblWord (word COLLATE NOCASE);

CREATE TABLE tblItemWord (
  id INTEGER PRIMARY KEY,
  wordID INTEGER,
  itemID INTEGER,
  wordCount INTEGER,
  density REAL
);
CREATE INDEX ixItemWordItem ON tblItemWord (itemID);
CREATE INDEX ixItemWordWord ON tblItemWord (wordID);

CREATE TABLE tblOverAll (
  wordID INTEGER,
  crawlID INTEGER,
  wordcount INTEGER,
  density REAL
);
CREATE INDEX ixOverAllCrawl ON tblOverAll (crawlID);

CREATE TABLE tblBlogWord (
  wordID INTEGER,
  sourceID INTEGER,
  crawlID INTEGER,
  wordcount INTEGER,
  density REAL
);

CREATE TABLE tblCategoryWord (
  wordID INTEGER,
  categoryID INTEGER,
  crawlID INTEGER,
  wordcount INTEGER,
  density REAL
);

CREATE TABLE tblCrawl (
  crawlID INTEGER PRIMARY KEY AUTOINCREMENT,
  dateadded TEXT,
  daynumDate INTEGER
);

CREATE TABLE tblLink (
  linkID INTEGER PRIMARY KEY AUTOINCREMENT,
  url TEXT
);
CREATE INDEX ixLinkUrl ON tblLink (url);

-- At most one row per article and link.
CREATE TABLE tblLinkOnItem (
  itemID INTEGER,
  linkID INTEGER
);
CREATE UNIQUE INDEX ixLinkOnItem ON tblLinkOnItem (itemID, linkID);

-- The user's ten flags; the store only reads and renames them.
CREATE TABLE tblFlags (
  flagID INTEGER PRIMARY KEY,
  flagName TEXT,
  colour TEXT
);
INSERT INTO tblFlags (flagID, flagName, colour) VALUES (1, 'Flag 1', 'clMoneyGreen');
INSERT INTO tblFlags (flagID, flagName, colour) VALUES (2, 'Flag 2', 'clSkyBlue');
INSERT INTO tblFlags (flagID, flagName, colour) VALUES (3, 'Flag 3', 'clCream');
INSERT INTO tblFlags (flagID, flagName, colour) VALUES (4, 'Flag 4', '$00D0CECE');
INSERT INTO tblFlags (flagID, flagName, colour) VALUES (5, 'Flag 5', '$00B0FFFF');
INSERT INTO tblFlags (flagID, flagName, colour) VALUES (6, 'Flag 6', '$00FFDCF4');
INSERT INTO tblFlags (flagID, flagName, colour) VALUES (7, 'Flag 7', '$00DCF4FF');
INSERT INTO tblFlags (flagID, flagName, colour) VALUES (8, 'Flag 8', '$00E9B4CC');
INSERT INTO tblFlags (flagID, flagName, colour) VALUES (9, 'Flag 9', '$00B7B6E9');
INSERT INTO tblFlags (flagID, flagName, colour) VALUES (10, 'Flag 10', '$00F9FCE2');

-- Articles of each read list (sourceID is the read list's tblSource row).
CREATE TABLE tblSmartFeedItems (
  itemID INTEGER,
  sourceID INTEGER
);
CREATE INDEX ixSmartFeedSource ON tblSmartFeedItems (sourceID);

COMMIT;
