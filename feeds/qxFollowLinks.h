#pragma once
// TqxFollowLinks: fetches one web page as text (the linked pages of short articles, web-page
// sources, link previews). One object serves one thread at a time.
#include "feeds/BoundedGet.h"

#include <QString>
#include <memory>

class TStringutils;

class TqxFollowLinks {
public:
    static const QString UserAgent; // "Quillbox 0.9"
    static constexpr int ConnectTimeoutMs = 10000;
    static constexpr int ReadTimeoutMs = 10000;
    // A linked page is text: anything larger, slower or of another type is not read.
    static plat::DownloadLimits DefaultLimits() { return {4LL * 1024 * 1024, 30000}; }

    explicit TqxFollowLinks(const plat::DownloadLimits &limits = DefaultLimits());
    ~TqxFollowLinks();
    TqxFollowLinks(const TqxFollowLinks &) = delete;
    TqxFollowLinks &operator=(const TqxFollowLinks &) = delete;

    // The page's text; empty when the fetch fails, the address is not http/https, the answer is
    // too large or slow, or it is no text (an answer with a Content-Type that is neither text/*
    // nor an XML or HTML type). With strip the elements "!doctype", "head", "script", "style" and
    // comments are removed with their content.
    QString GetPage(const QString &address, bool strip);

    plat::HttpClient &http() { return *m_http; }

private:
    std::unique_ptr<plat::HttpClient> m_http;
    std::unique_ptr<TStringutils> m_strings;
    plat::DownloadLimits m_limits;
};
