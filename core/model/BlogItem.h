#pragma once
// Plain records passed between the store, the main window and the article views, and the
// media player's play-list entry.
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>

class TqxMediaType {
public:
    QString title;
    QString media; // the enclosure address
    bool playing = false;
    bool played = false;
    int32_t id = 0; // the article's database id
};

// One link target of an article.
struct TGraphData {
    QString sourceTitle;
    QString url;
    QString linkID;
};

// One style of the article page or the blog.
struct TStyleName {
    QString name; // the style file's name without ".xml"
    QString path;
};

// One snippet grabbed from a page.
struct TGrabData {
    QString text;
    QString html;
    QString title;
    int32_t feedid = 0;
    QString link;
    QString pagetitle;
    QString db; // the database file in use when the snippet was taken
    TDateTime date = 0;
    QString category;
    QString note;
    int32_t id = 0;
};

// One row of the article list and of the article page.
struct TBlogItem {
    QString title;
    QString author;
    QString published;
    QString dateadded;
    QString url;
    QString description;
    QString htmldescription;
    QString extraText1; // carried, never given a value
    QString extraText2;
    int32_t id = 0;
    int32_t extraNumber = 0;
    int32_t sourceID = 0;
    QString extraText3;
    uint8_t rowKind = 0; // in the article list: 0 article row, 1 description row, 2 date row
    int32_t score = 0;
    double density = 0;
    int32_t images = 0;
    int32_t words = 0;
    int32_t itemsize = 0;
    int32_t flesch = 0;
    QString comment;
    int32_t markItem = 0;
    int32_t treeLevel = 0; // the tree level of the source
    int32_t flagID = 0;
    QString media;
    int32_t readingTime = 0;
    int32_t rowNumber = 0;
    uint8_t sourcetype = 0;
    uint8_t scoreLevel = 0;
    int32_t userscore = 0;
    int32_t sourceScore = 0;
    int32_t wordClassScore = 0;
    int32_t readtime = 0;
    uint8_t readingLevel = 0; // 4 when markItem is not 0, otherwise 0..3 from readtime / readingTime
};
