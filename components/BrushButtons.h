#pragma once
// A row of five flat speed buttons standing for the brush sizes 10, 25, 50, 75 and 100; clicking
// one reports its size.
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;

struct TButtonInfo {
  int Size = 0;
  QToolButton* Button = nullptr;  // owned by the control as its child
};

class TBrushButtons : public QWidget {
  Q_OBJECT
public:
  // The size of a new speed button.
  static constexpr int kButtonWidth = 23;
  static constexpr int kButtonHeight = 22;

  explicit TBrushButtons(QWidget* parent = nullptr);
  ~TBrushButtons() override;

  // Makes one button per entry, 1 pixel apart from x = 0, then fits the control around them.
  void CreateButtons();
  void ClearButtons();
  void ButtonClick(QObject* sender);
  // Fits the control: 2 pixels wider and higher than the row; 1 x 1 without buttons.
  void Layout();

  const std::vector<TButtonInfo>& Entries() const { return FEntries; }

  // The glyph of entry i: "SMALLEST", "SMALLER", "AVERAGE", "LARGER", "LARGEST", 16 x 16.
  static QPixmap BrushGlyph(int index);
  static const char* GlyphName(int index);

  std::function<void(QObject* sender, double value)> OnClick;

private:
  std::vector<TButtonInfo> FEntries;
};
