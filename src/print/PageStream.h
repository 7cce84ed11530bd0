#pragma once
// The device's side of a streamed print job. A thread of its own puts the
// finished pages on the device, in their order, while the job records the
// next ones: one core draws the pages and writes the document (Qt's PDF
// writer and its compression) while the other lays out the labels and
// works out ahead what the drawing needs (see TMWPrintObject::StreamPages).
// At most a few pages wait between the two, so the memory of a job stays
// that of a few pages however long it is.
//
// The device's painter belongs to the stream's thread from the first page
// handed over until Finish or Stop has returned; the job's thread draws
// nothing on the device in between. A page the device cannot take ends the
// stream: the pages after it are dropped, and Put and Finish answer false.
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;
class TMWPageList;

class PageStream {
 public:
  // Puts page `number` on the device, on the stream's thread; false when
  // the device cannot take it (its reason is the device's).
  using Replay = std::function<bool(int number, TMWPageList &page)>;

  // `ended` runs on the stream's thread as it ends (to let go of what the
  // thread made for itself, such as fonts). At most `waiting` pages wait.
  PageStream(Replay replay, std::function<void()> ended, int waiting = 2);
  ~PageStream();  // as Stop
  PageStream(const PageStream &) = delete;
  PageStream &operator=(const PageStream &) = delete;

  // Hands a page over; waits while `waiting` pages wait already. False once
  // the device has failed (the page is dropped).
  bool Put(int number, std::unique_ptr<TMWPageList> page);
  // Waits until every page handed over is on the device, and for the
  // thread to end. False when the device failed.
  bool Finish();
  // Drops the pages still waiting, waits for the one on the device, and
  // for the thread to end.
  void Stop();
  bool Failed() const;
  // A message for the user, from the stream's thread; the job's thread
  // shows it (TakeMessages), as no window may be touched here.
  void Say(const QString &text);
  QStringList TakeMessages();

 private:
  void Run();
  void End(bool dropWaiting);

  struct Page {
    int number = 0;
    std::unique_ptr<TMWPageList> list;
  };
  Replay replay_;
  std::function<void()> ended_;
  const std::size_t waiting_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Page> queue_;
  bool closing_ = false;
  bool failed_ = false;
  QStringList messages_;
  std::unique_ptr<QThread> thread_;
};
