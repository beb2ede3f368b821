#pragma once
// The terrain tools with their option bars installed, behind the fake main window with a real 2D
// view: making each kind of tool, switching tools as the main window does (the new tool is made
// before the old one goes), typing into the bars' edits, and the bars' keys in the settings store.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "components/ConvertEdit.h"
#include "components/NumberEdit.h"
#include "foundation/image/DibBitmap.h"
#include "platform/Settings.h"
#include "support/FakeEditorServices.h"
#include "tools/BrushTools.h"
#include "tools/HeightMapViewer.h"
#include "tools/LineTools.h"
#include "tools/bars/ToolBars.h"
#include "tools/bars/ToolBarForm.h"

enum class TKind { Build, Dig, Level, Smooth, Sharpen, Noise, Line, Road };

inline const char* KindName(TKind k) {
  switch (k) {
    case TKind::Build: return "Build";
    case TKind::Dig: return "Dig";
    case TKind::Level: return "Level";
    case TKind::Smooth: return "Smooth";
    case TKind::Sharpen: return "Sharpen";
    case TKind::Noise: return "Noise";
    case TKind::Line: return "Line";
    case TKind::Road: return "Road";
  }
  return "?";
}

inline std::unique_ptr<TTerrainTool> MakeTool(TKind k, TEditorServices* editor) {
  switch (k) {
    case TKind::Build: return std::make_unique<TTerrainBuildTool>(editor);
    case TKind::Dig: return std::make_unique<TTerrainDigTool>(editor);
    case TKind::Level: return std::make_unique<TTerrainLevelTool>(editor);
    case TKind::Smooth: return std::make_unique<TTerrainSmoothTool>(editor);
    case TKind::Sharpen: return std::make_unique<TTerrainSharpenTool>(editor);
    case TKind::Noise: return std::make_unique<TTerrainNoiseTool>(editor);
    case TKind::Line: return std::make_unique<TTerrainLineTool>(editor);
    case TKind::Road: return std::make_unique<TTerrainRoadTool>(editor);
  }
  return nullptr;
}

// The settings key of a bar's window name.
inline std::string BarKey(const std::string& form) { return "Software\\Amberlode Works\\Korvalen3d\\Forms\\" + form; }

inline const std::vector<std::string>& BarForms() {
  static const std::vector<std::string> forms = {"ToolBuildForm", "ToolLevelForm", "ToolSmoothForm", "ToolSharpenForm",
                                                 "ToolNoiseForm", "ToolLineForm",  "ToolRoadForm"};
  return forms;
}

// The picture the width edits' drop-downs show.
inline QPixmap BrushPicture() {
  QPixmap p(24, 24);
  p.fill(Qt::darkGreen);
  return p;
}

struct TBarFixture : ::testing::Test {
  TBarFixture() : Picture(32, 32, TPixelFormat::pf32Bit) {
    ClearStore();
    InstallToolBars(BrushPicture());
    Viewer = std::make_unique<THeightMapViewer>(nullptr, &Picture);
    Editor.Viewer = Viewer.get();
  }
  ~TBarFixture() override {
    Tool.reset();
    UninstallToolBars();
    ClearStore();
  }

  // Every bar starts without stored values, as on the program's first start.
  static void ClearStore() {
    TRegistry reg;
    for (const std::string& form : BarForms()) reg.DeleteKey(BarKey(form));
    reg.Flush();
  }

  // The tool of a kind becomes current: made first, then the previous one is freed, as the main
  // window's tool switch does.
  TTerrainTool& Switch(TKind k) {
    std::unique_ptr<TTerrainTool> next = MakeTool(k, &Editor);
    Tool = std::move(next);
    return *Tool;
  }
  // The program ends and starts again with the same tool: the old tool goes first.
  TTerrainTool& Restart(TKind k) {
    Tool.reset();
    Tool = MakeTool(k, &Editor);
    return *Tool;
  }

  THMEToolBarForm* Bar() const { return Tool ? dynamic_cast<THMEToolBarForm*>(Tool->GetOptionBar()) : nullptr; }
  template <class T>
  T* Control(const char* name) const {
    THMEToolBarForm* bar = Bar();
    return bar ? bar->ToolBarPanel->findChild<T*>(name) : nullptr;
  }
  TConvertEdit* Edit(const char* name) const { return Control<TConvertEdit>(name); }
  QAbstractButton* Button(const char* name) const { return Control<QAbstractButton>(name); }

  // What a control shows: an edit's value, a button's or check box's down state as 1 or 0.
  double Shown(const char* name) const {
    if (TConvertEdit* e = Edit(name)) return e->GetValue();
    if (QAbstractButton* b = Button(name)) return b->isChecked() ? 1 : 0;
    ADD_FAILURE() << "no control " << name;
    return -1e9;
  }
  QString Text(const char* name) const { return Edit(name)->Editor()->Edit()->text(); }

  // The user replaces the edit's text by typing.
  static void Type(TConvertEdit* e, const QString& text) {
    QLineEdit* line = e->Editor()->Edit();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
  }
  void Type(const char* name, const QString& text) const { Type(Edit(name), text); }
  void Click(const char* name) const { Button(name)->click(); }

  // What the main window does when the project's scales change.
  void RefreshUnitEdits() {
    for (TConvertEdit* e : Editor.ConvertEdits) e->SetValue(e->GetValue());
  }

  TFakeEditorServices Editor{32, 32};
  TDibBitmap Picture;
  std::unique_ptr<THeightMapViewer> Viewer;
  std::unique_ptr<TTerrainTool> Tool;
};
