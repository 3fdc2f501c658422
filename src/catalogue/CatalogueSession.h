// The catalogue for one run of the program: the connection, the dataset Pix
// over MyPics, and the keys the run hands out. It is made before the main
// window and outlives it, so that nothing the window owns can outlast the
// dataset it shows.
#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <thread>

namespace fotarium {

class Database;
class Dataset;

class CatalogueSession {
public:
    // Now: the list is read before the constructor returns. Aside: it is
    // read on a thread of its own, so that the window can be built on the
    // other core meanwhile; nothing may touch the database or Pix until
    // waitForList() has returned.
    enum class ListReading { Now, Aside };

    // Opens the catalogue and the list of all records, sorted by "Name"; the
    // list is read once at start, and the keys are taken from it and from SQL.
    // Throws SqliteError, whose text names the file, when the file is missing
    // or unusable; nothing is created then.
    explicit CatalogueSession(const QString& databaseFile, ListReading reading = ListReading::Now);
    ~CatalogueSession();
    CatalogueSession(const CatalogueSession&) = delete;
    CatalogueSession& operator=(const CatalogueSession&) = delete;

    // Returns once the list read aside is there, at once when it is already;
    // throws what reading it threw, as the constructor throws for a list
    // read now (and again at each later call).
    void waitForList();

    Database& database() const { return *database_; }
    Dataset& Pix() const { return *pix_; }

    // The highest Ref in use, raised by every key handed out.
    qint64 MaxRef = 0;
    // The Ref of the last record in Name order at start (0 for an empty
    // catalogue): the run number of this run's imports is LastRef + 1.
    qint64 LastRef = 0;

    // Sets MaxRef from the records; leaves the sort key at "Name".
    void findMaxRef();
    // Sets LastRef: the Ref of the last record in Name order and, among records
    // of that same Name, the larger Ref. The current record stays where it is.
    void findLastRef();
    // Before a post: a record without a Ref gets MaxRef + 1, and MaxRef follows.
    void assignKey();

private:
    std::unique_ptr<Database> database_;
    std::unique_ptr<Dataset> pix_;
    std::thread reader_;
    std::exception_ptr readError_;
};

} // namespace fotarium
