#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace BenchSupport {

class Workspace;

// Pieces of the application, each measured beside the statements it ran
// (recorded once through SQLite's trace) replayed by the sqlite3 command on
// a copy of the same file in the same state. Registers "NAME/travik" and
// "NAME/sqlite3" for each piece, and "sqlite3_startup".
class RecordedPieces final
{
public:
    explicit RecordedPieces(Workspace &workspace);
    ~RecordedPieces();
    Q_DISABLE_COPY_MOVE(RecordedPieces)

    // A piece that only reads, on the database file start with the
    // connection kept open; timed per call on both sides as the slope over
    // K repetitions in one process (K calls making about 20 ms), so that
    // neither sqlite3's start-up nor a cold first run counts.
    void addReader(const QString &name, const QString &start, std::function<void()> pass);
    // A piece that writes: every iteration starts from a fresh copy of start
    // on both sides, and digest (SQL) must read the same from both results.
    // prepare runs (untimed) after each fresh copy is open.
    void addWriter(const QString &name, const QString &start, std::function<void()> pass, const QString &digest,
                   std::function<void()> prepare = {});

    void registerBenchmarks();

private:
    struct Piece;

    void record(Piece &piece);
    void prepareTravik(const Piece &piece);
    QString prepareFloor(const Piece &piece) const;

    Workspace &m_workspace;
    QString m_live; // the start file now installed, for readers
    QString m_startup;
    std::vector<std::unique_ptr<Piece>> m_pieces;
};

} // namespace BenchSupport
