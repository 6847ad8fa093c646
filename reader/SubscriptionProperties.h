#pragma once
// What the "Properties" dialog of a feed subscription shows and writes back. The dialog fills its
// controls from TSubscriptionFields::FromSource and, on "Ok", builds the fields from its controls
// and applies them to the held source in place (writing to the store is the caller's).
#include <QString>
#include <cstdint>

class TqxBlogSource;
struct TChannelInfo;

// A whole number in the text, else the fallback ("12" -> 12, "", "x" or "1.5" -> fallback).
int32_t WholeNumberOr(const QString &text, int32_t fallback);

struct TSubscriptionFields {
    QString title;
    QString address;
    QString styleSheet;
    QString autoUpdate; // minutes, as text
    QString score;      // as text
    QString language;
    QString description;
    QString icon;
    QString dateAdded;  // shown only
    QString dateUpdated;
    int32_t userScore = 3; // 0..10
    bool isPrivate = false;
    bool showPopup = false;

    static TSubscriptionFields FromSource(const TqxBlogSource &source);
    // What "Get" takes from the channel: title, image, description, the two dates, language.
    void TakeChannel(const TChannelInfo &channel);
    // Address, title, style sheet; interval and score as whole numbers (-1 for no number); the
    // switches, language, description, icon, user score. The dates are not written.
    void ApplyTo(TqxBlogSource &source) const;
};

// What "Get source" shows for a loaded document: the status line and the memo text. A load that
// brought no document (an HTTP error status, no connection) shows only why (loadFailure), never a
// document of its own making.
struct TFeedSourceView {
    QString status;
    QString text;
};
class TCustomXML;
TFeedSourceView FeedSourceView(const TCustomXML &loaded, const QString &loadFailure = QString());
