#pragma once
// The subscription the browser's "Add Subscription" makes once the dialog ended with OK.
#include <QString>

#include <cstdint>

class TCustomStorage;
class TqxBaseSource;

// Node kinds of the source tree for the two kinds made here.
inline constexpr uint8_t NodeKindFeed = 2;
inline constexpr uint8_t NodeKindWebPage = 4;

// Formats 0, 1, 2 and 7 make a feed, 4 (not validated) a web-page subscription, each with the
// address, the channel title (the address when empty) and the category; the source is saved
// through the store, which gives it its id, and joins the store's collection (a web page too, so
// that its tree node finds it). Null (nothing made) for other formats. nodeKind: the tree node's kind.
TqxBaseSource *AddSubscriptionSource(TCustomStorage &store, int feedFormat, const QString &address,
                                     const QString &channelTitle, int32_t categoryId, uint8_t &nodeKind);
