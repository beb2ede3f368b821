#pragma once
// Catches every address the program asks the desktop to open (web links, help pages) for as long
// as it lives, so that tests see them and nothing is opened for real.
#include <QObject>
#include <QUrl>

#include <vector>

class TUrlCatcher : public QObject {
  Q_OBJECT
public:
  TUrlCatcher();
  ~TUrlCatcher() override;
  std::vector<QUrl> Urls;

public slots:
  void Open(const QUrl& url) { Urls.push_back(url); }
};
