#pragma once
// Brings the posts and comments of hosted blogs home: a worker thread reads every post of one blog
// (or of every hosted blog of the accounts) through the Atom client and hands each post, with its
// comments, to the main thread (OnItem, which the thread waits for). The store and the screen are
// touched only there.
//
// A post's key (Guid) is its entry address at the service, so that a second run replaces the posts
// of the first instead of adding them again, whatever their titles.
#include "platform/rtl/Thread.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TBlogs;
class TLocalXML;
class TCustomBlog;
class TPublishItem;
class TqxAtomEntry;

class TSynchronizeQuillboxBlog : public TThread {
public:
    // Created suspended: set OnItem, OnTerminate and FreeOnTerminate, then Start().
    explicit TSynchronizeQuillboxBlog(TCustomBlog *blog);
    // Every hosted blog of the accounts, in their order. The accounts are read, not changed, while
    // the thread runs.
    static std::unique_ptr<TSynchronizeQuillboxBlog> CreateForBlogs(TBlogs *blogs);
    ~TSynchronizeQuillboxBlog() override;

    // On the main thread; the handler takes over the post. count and index (from 0) within its blog.
    std::function<void(TSynchronizeQuillboxBlog *sender, std::unique_ptr<TPublishItem> post, int count, int index)> OnItem;
    QString CaFile;
    QString ServiceHost; // the only host that gets the blogs' credentials
    // Why the run ended early (a feed that could not be read, a date that did not convert); "" when not.
    QString Error;

    // The post made from an entry (and its comment entries); raises EConvertError for a date that
    // does not convert.
    static std::unique_ptr<TPublishItem> PostOf(const TqxAtomEntry &entry, const std::vector<const TqxAtomEntry *> &comments,
                                                TCustomBlog *blog);

    // One post stored: the stored post of the same key goes, the new one is added. The main window
    // stores a synchronisation's posts together, with the same result (TPostBatch, LocalXML.h).
    static void StorePost(TLocalXML &store, const TPublishItem &post);

protected:
    void Execute() override;

private:
    TSynchronizeQuillboxBlog();
    void synchronise(TCustomBlog *blog);
    std::vector<TCustomBlog *> m_blogs;
};
