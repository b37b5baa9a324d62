-- The tables of the voice database (VHB.db). The voice server creates no tables: install this
-- schema into the database file beforehand, with one row in Unique_Numbers.
CREATE TABLE Voice_Ports (
    Port_No TEXT,
    Port_ID TEXT
);
CREATE TABLE Messages (
    Message_Unique_Ref TEXT PRIMARY KEY,
    Message_Description TEXT,
    Start_Phrase_Unique_Ref TEXT,
    Message_Type INTEGER,
    End_Phrase_Unique_Ref TEXT,
    Application_Flag TEXT
);
CREATE TABLE Phrases (
    Phrase_Unique_Ref TEXT PRIMARY KEY,
    Phrase_Description TEXT,
    Phrase_Path TEXT,
    Application_Flag TEXT
);
CREATE TABLE System_Phrases (
    Phrase_Unique_Ref TEXT PRIMARY KEY,
    Phrase_Description TEXT,
    Phrase_Path TEXT,
    Application_Flag TEXT,
    Search_Ref TEXT
);
CREATE TABLE Scripts (
    Script_Unique_Ref TEXT PRIMARY KEY,
    Script_Description TEXT,
    Script_Path TEXT
);
CREATE TABLE Unique_Numbers (
    Phrase_Ref TEXT,
    Message_Ref TEXT,
    Script_Ref TEXT,
    System_Phrase_Ref TEXT,
    Phrase_Unique INTEGER,
    Message_Unique INTEGER,
    Script_Unique INTEGER,
    System_Phrase_Unique INTEGER
);
