#pragma once

#include <QtGlobal>

#include <memory>

// Memory for the texts that one reader of the log writes, block after block: regions of 2 MB,
// aligned and advised for the kernel's large pages, each carved into the texts of several blocks
// one after another. A million rows' texts then first touch about 140 large pages where a block's
// own allocation touched some 70,000 small ones, which took half of a load's time; and a slab
// holds no more than the tail that the next row did not fit in.
//
// A slab stays while anything carved from it does: a piece holds it by `keep`. Where the kernel
// gives no large pages the slabs are small pages, as any allocation is; so is the first slab of a
// reader that expects a short read, so that it does not hold a large page for a few rows. Used by
// one thread at a time; pieces may go to any thread.
class TextSlabs
{
public:
    static constexpr qsizetype kSlabBytes = qsizetype(2) << 20;

    struct Piece
    {
        std::shared_ptr<void> keep; // the slab, freed with the last piece of it
        char *data = nullptr;       // null: no slab could be had, or `bytes` would not fit in one
    };

    // `expected`: about how many bytes the reader will carve (0: a few rows' worth).
    explicit TextSlabs(qsizetype expected = 0);
    TextSlabs(const TextSlabs &) = delete;
    TextSlabs &operator=(const TextSlabs &) = delete;
    // What the last slab was never carved into goes back to the system.
    ~TextSlabs();

    // `bytes` where the current slab's carving stands, or at the start of a new slab when they do
    // not fit.
    Piece carve(qsizetype bytes);
    // Whether `more` bytes fit right after `end`, the end of the last piece carved; if so they
    // belong to that piece from now on.
    bool extend(const char *end, qsizetype more);
    // Whether extend(end, more) would succeed.
    bool canExtend(const char *end, qsizetype more) const;
    // Bytes of a piece that its holder no longer uses: never carved again, and unaddressable in
    // a sanitized build, so that a view kept past a change is caught where it reads.
    static void drop(const char *at, qsizetype bytes);

private:
    // Backs the slab's pages up to its carving, and a step beyond it.
    void backCarving();

    std::shared_ptr<void> m_slab;
    char *m_base = nullptr;
    qsizetype m_carved = 0;
    qsizetype m_backed = 0; // of the slab, in whole pages
    bool m_large = false;   // the slab was advised for large pages
    bool m_largeFirst;      // the first slab is advised for large pages too
};
