// The main window's commands: template editor, record grid, settings,
// barcode format, help, web page and about box.
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Artwork.h"
#include "app/NumberBoxes.h"
#include "app/labedemoUnit1.h"
#include "app/labelAdUnit1.h"
#include "app/setUnit2.h"
#include "barcode/pBarCode.h"
#include "labelprint/LabelJob.h"
#include "labelprint/LabelStock.h"
#include "labelprint/prinbarcodeUnit2.h"
#include "platform/Exception.h"
#include "platform/KeyFilter.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "store/ShopTables.h"
#include "store/dataUnit1.h"
#include "store/myinifiles.h"

namespace app {

const QString kMakerWebAddress = QStringLiteral("https://www.tarvel.com.cn/");

namespace {

const QString kPromptCaption = QStringLiteral("提示：");
constexpr int kIdRole = Qt::UserRole;
constexpr int kLinesRole = Qt::UserRole + 1;

// Blanks and control characters off both ends, as names typed into the
// template-name box are stored.
QString TrimBlanks(const QString &text) {
  int begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= 0x20) ++begin;
  while (end > begin && text[end - 1].unicode() <= 0x20) --end;
  return text.mid(begin, end - begin);
}

QString Quoted(const QString &value) {
  return QLatin1Char('\'') + platform::SqlText(value) + QLatin1Char('\'');
}

// A count typed into a count box: a whole number from 0 to the most one job
// may hold, or the command stops with a message saying what to type.
int CountFromBox(const QLineEdit *box, const QString &name) {
  bool ok = false;
  const int n = box->text().trimmed().toInt(&ok);
  if (!ok || n < 0 || n > kMaxCopiesPerRecord)
    throw platform::Exception(
        platform::ErrorKind::BadInput,
        QStringLiteral("%1不是有效的数量。请在“%2”中填写 0 到 %3 之间的整数后再打印。")
            .arg(platform::QuoteForMessage(box->text()), name,
                 QString::number(kMaxCopiesPerRecord)));
  return n;
}

// The label texts never hold the descriptor's separator: a ";" typed into a
// text becomes the full-width "；", which prints the same way.
QString NoSeparator(QString text) {
  return text.replace(QLatin1Char(';'), QChar(0xFF1B));
}

// Texts about to be stored against the one rule for stored texts: pairs
// of column and text. False, with the reason shown, when one breaks it.
bool TextsFit(const std::vector<std::pair<const char *, QString>> &texts) {
  for (const auto &[field, text] : texts) {
    const QString problem = store::StoredTextProblem(QString::fromLatin1(field), text);
    if (problem.isEmpty()) continue;
    platform::ShowMessage(problem + QStringLiteral("请改短后再保存。"), kPromptCaption);
    return false;
  }
  return true;
}

// The editor panel's texts with the template's name and category.
bool PanelTextsFit(const QStringList &values, const QString &name, const QString &category) {
  static const char *const fields[] = {"barcode", "labdi",  "cbiho", "cName",
                                       "cxinho",  "danwei", "candi", "danjain"};
  std::vector<std::pair<const char *, QString>> texts{{"demoName", name}, {"bintype", category}};
  for (int i = 0; i < 8; ++i) texts.emplace_back(fields[i], values.value(i));
  return TextsFit(texts);
}

const QString kNothingToPrint = QStringLiteral("没有要打印的标签。");

// One job holds at most this many labels (3,572 sheets): a mistyped count
// must not lock the program up building millions of labels.
constexpr qint64 kMaxLabelsPerJob = 100000;

void AddCopies(QStringList &list, const QString &descriptor, qint64 copies) {
  if (copies <= 0) return;
  if (list.size() + copies > kMaxLabelsPerJob)
    throw platform::Exception(
        platform::ErrorKind::BadInput,
        QStringLiteral("打印数量太多：一次最多打印 %1 张标签。").arg(kMaxLabelsPerJob));
  for (qint64 i = 0; i < copies; ++i) list << descriptor;
}

qint64 CopyCount(const platform::Query &q) {
  const QVariant v = q.Value(QStringLiteral("printzan"));
  bool ok = false;
  const qint64 n = v.isNull() || !v.isValid() ? 0 : v.toString().trimmed().toLongLong(&ok);
  if (!ok)
    throw platform::Exception(
        platform::ErrorKind::BadInput,
        QStringLiteral("模板%1的打印数量%2不是有效的数量，没有打印。请在“打印数量”中填写 0 到 %3 "
                       "之间的整数后再打印。")
            .arg(platform::QuoteForMessage(q.AsString(QStringLiteral("demoName"))),
                 platform::QuoteForMessage(v.toString()), QString::number(kMaxCopiesPerRecord)));
  return n;
}

}  // namespace

void TlabedemoForm1::ConnectCommands() {
  auto guarded = [this](void (TlabedemoForm1::*handler)()) {
    return [this, handler] { platform::RunGuarded([this, handler] { (this->*handler)(); }); };
  };
  connect(BitBtn1, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BitBtn1Click));
  connect(BitBtn2, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BitBtn2Click));
  connect(BitBtn3, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BitBtn3Click));
  connect(BitBtn6, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BitBtn6Click));
  connect(BitBtn8, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BitBtn8Click));
  connect(BitBtn7, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BitBtn7Click));
  for (QCheckBox *box :
       {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8})
    connect(box, &QCheckBox::clicked, this, guarded(&TlabedemoForm1::RenderPanelPreview));
  connect(BitBtn14, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BitBtn14Click));
  connect(BitBtn15, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BitBtn15Click));
  connect(BitBtn18, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BitBtn18Click));
  connect(BitBtn9, &QPushButton::clicked, this, guarded(&TlabedemoForm1::BitBtn9Click));
  connect(FlatduDBGrid1, &platform::DataGrid::CellClick, this,
          [this](int column) { FlatduDBGrid1CellClick(column); });
  // The record picture follows the highlighted record however it moves.
  connect(FlatduDBGrid1, &platform::DataGrid::CurrentRowChanged, this, [this](int row) {
    if (row >= 0 && PageControl1->currentWidget() == TabSheet2) FlatduDBGrid1CellClick(0);
  });

  // The format handler runs when a button becomes chosen, not on a click on
  // the one already chosen.
  for (QRadioButton *button : {RadioButton3, RadioButton4})
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (on) platform::RunGuarded([this] { FormatChanged(); });
    });

  connect(SettingsAction, &QAction::triggered, this, guarded(&TlabedemoForm1::SettingsClick));
  connect(DesignLayoutAction, &QAction::triggered, this,
          guarded(&TlabedemoForm1::DesignLayoutClick));
  connect(HelpAction, &QAction::triggered, this, guarded(&TlabedemoForm1::HelpClick));
  connect(BitBtn4, &QPushButton::clicked, this, guarded(&TlabedemoForm1::HelpClick));
  connect(BitBtn5, &QPushButton::clicked, this, guarded(&TlabedemoForm1::HelpClick));
  connect(WebAction, &QAction::triggered, this, guarded(&TlabedemoForm1::WebClick));
  connect(AboutAction, &QAction::triggered, this, guarded(&TlabedemoForm1::AboutClick));
  Image3->installEventFilter(this);

  // Edit9 takes barcode characters only; Edit10 a whole number.
  platform::InstallKeyFilter(Edit9, [](QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
  });
  platform::InstallKeyFilter(
      Edit10, [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

void TlabedemoForm1::Execute(const QString &sql) {
  dm_.labelZQuery1.Close();
  dm_.labelZQuery1.SetSQL(sql);
  dm_.labelZQuery1.ExecSQL();
}

// --- template editor --------------------------------------------------------

void TlabedemoForm1::BitBtn1Click() {
  QTreeWidgetItem *node = TreeView1->currentItem();
  if (!node) return;
  BitBtn8->hide();
  BitBtn6->show();
  switch (NodeLevel(node)) {
    case 0: {
      QString name;
      if (AskText(this, QStringLiteral("请输入分类："), name) && !name.isEmpty() &&
          TextsFit({{"bintype", name}})) {
        // Not stored: a category exists in the table once a template is added under it.
        auto *category = new QTreeWidgetItem(node, QStringList{name});
        category->setIcon(0, TreeImage(0));
      }
      break;
    }
    case 1: {
      QString name;
      if (AskText(this, QStringLiteral("请输入模板名："), name) && !name.isEmpty()) {
        Panel3->show();
        BitBtn1->setEnabled(false);
        Edit1->setText(name);
      }
      break;
    }
    default:
      Panel3->show();
      BitBtn1->setEnabled(false);
      break;
  }
  CenterDesignImage();
}

void TlabedemoForm1::BitBtn2Click() {
  QTreeWidgetItem *node = TreeView1->currentItem();
  if (!node) return;
  BitBtn8->show();
  BitBtn6->hide();
  const int level = NodeLevel(node);
  if (level == 1) {
    const QString oldName = node->text(0);
    QString name = oldName;
    if (AskText(this, QStringLiteral("请输入模板名："), name) && !name.isEmpty() &&
        TextsFit({{"bintype", name}})) {
      node->setText(0, name);
      Execute(QStringLiteral("Update Labeldemo set bintype='") + platform::SqlText(name) +
              QStringLiteral("'") + QStringLiteral(" where bintype=") + Quoted(oldName));
      ShowRecordsOf(node);
    }
  } else if (level == 2) {
    RefreshTemplateNode(node);
    FillPanelFromTemplate(node);
    Panel3->show();
    BitBtn2->setEnabled(false);
  }
  CenterDesignImage();
}

void TlabedemoForm1::FillPanelFromTemplate(const QTreeWidgetItem *node) {
  // The template's own lines: a box is switched on where the line has a
  // value other than "-", and shows that value.
  Edit1->setText(node->text(0));
  const QStringList lines = NodeTemplateLines(node);
  const std::pair<QCheckBox *, QLineEdit *> boxes[] = {
      {CheckBox8, Edit9}, {CheckBox1, Edit2}, {CheckBox2, Edit4}, {CheckBox3, Edit5},
      {CheckBox4, Edit3}, {CheckBox5, Edit7}, {CheckBox6, Edit8}, {CheckBox7, Edit6}};
  for (int i = 0; i < 8; ++i) {
    const QString line = lines.value(i);
    const int eq = line.indexOf(QLatin1Char('='));
    const QString value = eq < 0 ? QString() : line.mid(eq + 1);
    const bool on = eq >= 0 && value != QStringLiteral("-");
    boxes[i].first->setChecked(on);
    boxes[i].second->setText(on ? value : QString());
  }
  QStringList values;
  CollectPanelValues(values);
  panelFilled_ = values.mid(0, 7) + QStringList{TrimBlanks(Edit1->text()), values[7]};
}

void TlabedemoForm1::ShowRecordsOf(const QTreeWidgetItem *node) {
  // The grid shows the records of the node: all of them for the root, a
  // category's for a category or a template in it, none without a node.
  if (!node) {
    dm_.labelZQuery1.Close();
    return;
  }
  const int level = NodeLevel(node);
  if (level == 0) {
    Select(QStringLiteral("select * from Labeldemo"));
    return;
  }
  const QTreeWidgetItem *category = level == 1 ? node : node->parent();
  Select(QStringLiteral("select * from Labeldemo where bintype=") + Quoted(category->text(0)));
}

void TlabedemoForm1::BitBtn3Click() {
  QTreeWidgetItem *node = TreeView1->currentItem();
  if (!node) return;
  const int level = NodeLevel(node);
  if (level == 0) return;
  if (!platform::Confirm(QStringLiteral("删除将不能恢复!!"), kPromptCaption)) return;
  if (level == 1)
    Execute(QStringLiteral("delete from Labeldemo where bintype=") + Quoted(node->text(0)));
  else
    Execute(QStringLiteral("delete from Labeldemo where ID=") + QString::number(NodeId(node)));
  delete node;
  ShowRecordsOf(TreeView1->currentItem());
}

void TlabedemoForm1::CollectPanelValues(QStringList &list) const {
  list.clear();
  const std::pair<const QCheckBox *, const QLineEdit *> boxes[] = {
      {CheckBox8, Edit9}, {CheckBox1, Edit2}, {CheckBox2, Edit4}, {CheckBox3, Edit5},
      {CheckBox4, Edit3}, {CheckBox5, Edit7}, {CheckBox6, Edit8}, {CheckBox7, Edit6}};
  for (const auto &[check, edit] : boxes)
    list << (check->isChecked() ? edit->text() : QStringLiteral("-"));
}

void TlabedemoForm1::RenderPanelPreview() {
  QStringList values;
  CollectPanelValues(values);
  static const char *const keys[] = {"barcode", "labdi",  "cbiho", "cName",
                                     "cxinho",  "danwei", "candi", "danjain"};
  FsetAdd.clear();
  for (int i = 0; i < 8; ++i)
    FsetAdd << QString::fromLatin1(keys[i]) + QLatin1Char('=') + values[i];
  DrawEditorPreview();
}

void TlabedemoForm1::BitBtn6Click() {
  {
    // A text too long keeps the panel open to shorten it.
    QStringList values;
    CollectPanelValues(values);
    const QTreeWidgetItem *node = TreeView1->currentItem();
    const QTreeWidgetItem *category = node && NodeLevel(node) == 2 ? node->parent() : node;
    if (!PanelTextsFit(values, TrimBlanks(Edit1->text()), category ? category->text(0) : QString()))
      return;
  }
  Panel3->hide();
  BitBtn1->setEnabled(true);
  RenderPanelPreview();
  QTreeWidgetItem *node = TreeView1->currentItem();
  const int level = NodeLevel(node);
  if (node && (level == 1 || level == 2)) {
    QTreeWidgetItem *parent = level == 1 ? node : node->parent();
    const QString category = parent->text(0);
    const QString name = TrimBlanks(Edit1->text());
    try {
      const QStringList lines = FsetAdd;
      FsetAdd.clear();
      QStringList values;
      CollectPanelValues(values);
      QStringList quoted{category,  values[0], values[1], values[2], values[3],
                         values[4], values[5], values[6], name,      values[7]};
      for (QString &v : quoted) v = platform::SqlText(v);
      Execute(QStringLiteral("insert into Labeldemo(bintype,barcode,labdi,cbiho,cName,cxinho,"
                             "danwei,candi,demoName,danjain) values ('") +
              quoted.join(QStringLiteral("','")) + QStringLiteral("')"));
      const qint64 id = dm_.BenDataBase.LastInsertRowId();
      auto *added = new QTreeWidgetItem(parent, QStringList{name});
      added->setIcon(0, TreeImage(1));
      added->setData(0, kIdRole, id);
      added->setData(0, kLinesRole, lines);
      ShowRecordsOf(node);
    } catch (const std::exception &) {
      // The grid shows nothing rather than rows of another query.
      platform::ShowMessage(QStringLiteral("加入失败，可能是条形码有了。"), kPromptCaption);
    }
  }
  CenterDesignImage();
}

void TlabedemoForm1::BitBtn8Click() {
  {
    QStringList values;
    CollectPanelValues(values);
    if (!PanelTextsFit(values, TrimBlanks(Edit1->text()), QString())) return;
  }
  Panel3->hide();
  BitBtn1->setEnabled(true);
  RenderPanelPreview();
  QTreeWidgetItem *node = TreeView1->currentItem();
  if (node && NodeLevel(node) == 2) {
    const QString category = node->parent()->text(0);
    const QString name = TrimBlanks(Edit1->text());
    node->setText(0, name);
    node->setData(0, kLinesRole, FsetAdd);
    FsetAdd.clear();
    QStringList values;
    CollectPanelValues(values);
    static const char *const columns[] = {"barcode", "labdi", "cbiho",    "cName",  "cxinho",
                                          "danwei",  "candi", "demoName", "danjain"};
    const QStringList columnValues = values.mid(0, 7) + QStringList{name, values[7]};
    // Only what was changed in the panel filled from the template is
    // written: a "修改" without edits leaves the row as it is.
    const bool filled = panelFilled_.size() == columnValues.size();
    QString sql = QStringLiteral("Update Labeldemo set bintype=") + Quoted(category);
    int changed = 0;
    for (int i = 0; i < columnValues.size(); ++i) {
      if (filled && columnValues[i] == panelFilled_[i]) continue;
      sql += QLatin1Char(',') + QString::fromLatin1(columns[i]) + QLatin1Char('=') +
             Quoted(columnValues[i]);
      ++changed;
    }
    sql += QStringLiteral(" where ID=") + QString::number(NodeId(node));
    if (changed > 0) Execute(sql);
    ShowRecordsOf(node);
  }
  panelFilled_.clear();
  CenterDesignImage();
}

void TlabedemoForm1::BitBtn7Click() {
  panelFilled_.clear();
  Panel3->hide();
  BitBtn1->setEnabled(true);
  CenterDesignImage();
}

// --- record grid --------------------------------------------------------------

void TlabedemoForm1::BitBtn14Click() {
  // The highlighted records (Shift, Ctrl, Ctrl+A), or the current one.
  platform::Query &q = dm_.labelZQuery1;
  QList<int> rows;
  for (const QModelIndex &index : FlatduDBGrid1->selectionModel()->selectedRows())
    if (index.row() < q.RecordCount()) rows << index.row();
  if (rows.isEmpty() && q.RecNo() >= 0) rows << q.RecNo();
  if (rows.isEmpty()) {
    q.Delete();  // says that there is no current record
    return;
  }
  std::sort(rows.begin(), rows.end());
  // The question names what goes: the count and the first few names.
  constexpr int kNamesShown = 5;
  const int nameField = q.FieldIndex(QStringLiteral("demoName"));
  QStringList names;
  for (int i = 0; i < rows.size() && i < kNamesShown; ++i) {
    QString name = nameField < 0 ? QString() : q.ValueAt(rows[i], nameField).toString();
    if (name.size() > 20) name = name.left(20) + QStringLiteral("…");
    names << name;
  }
  QString list = names.join(QStringLiteral("、"));
  if (rows.size() > kNamesShown) list += QStringLiteral("等");
  if (!platform::Confirm(
          QStringLiteral("删除选中的 %1 条记录（%2）？删除将不能恢复!!").arg(rows.size()).arg(list),
          kPromptCaption))
    return;
  // All of them or none: one transaction. The grid follows once, at the end,
  // and stands where the first of them stood.
  const QString sql = q.SQL();
  platform::Connection &db = dm_.BenDataBase;
  q.DisableControls();
  try {
    db.StartTransaction();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
      q.MoveTo(*it);
      q.Delete();
    }
    db.Commit();
  } catch (...) {
    if (db.InTransaction()) {
      try {
        db.Rollback();
      } catch (...) {
      }
    }
    // The rows held in memory went with the deletes: read them again.
    try {
      Select(sql);
    } catch (...) {
    }
    q.EnableControls();
    throw;
  }
  if (q.RecordCount() > 0) q.MoveTo(std::min(rows.first(), q.RecordCount() - 1));
  q.EnableControls();
}

void TlabedemoForm1::CollectGridLabels(QStringList &list, int defaultCopies,
                                       std::vector<MarkedRecord> *marked) {
  platform::Query &q = dm_.labelZQuery1;
  for (; !q.Eof(); q.Next()) {
    if (!q.AsBoolean(QStringLiteral("yesprn"))) continue;
    QStringList lines;
    for (const char *column : {"labdi", "cbiho", "cName", "cxinho", "danwei", "candi"})
      lines << NoSeparator(q.AsString(QString::fromLatin1(column)));
    const QString s = labelprint::GridDescriptor(
        NoSeparator(q.AsString(QStringLiteral("barcode"))), q.IsNull(QStringLiteral("barcode")),
        lines, NoSeparator(q.AsString(QStringLiteral("danjain"))));
    const qint64 printzan = CopyCount(q);
    AddCopies(list, s, printzan > 0 ? printzan : defaultCopies);
    if (marked)
      marked->push_back({q.AsInteger(QStringLiteral("ID")), int(list.size()),
                         q.AsString(QStringLiteral("demoName")),
                         q.AsString(QStringLiteral("barcode")),
                         q.AsString(QStringLiteral("danjain"))});
  }
}

// --- print commands -------------------------------------------------------------

void TlabedemoForm1::PrintMarkedRecords(bool preview) {
  // The start cell and the count are read first: a bad one stops the
  // command before anything changes.
  if (!BoxesInRange({StartLabel2}, QStringLiteral("请改正后再打印。"))) return;
  const int defaultCopies =
      RadioButton1->isChecked() ? 1 : CountFromBox(Edit10, QStringLiteral("每种打印"));
  // Asked before any mark is cleared, so a "no" changes nothing.
  if (!ConfirmCheckDigits(MarkedWrongCheckDigits())) return;
  QStringList labels;
  std::vector<MarkedRecord> marked;
  platform::Query &q = dm_.labelZQuery1;
  q.First();
  q.DisableControls();
  try {
    CollectGridLabels(labels, defaultCopies, &marked);
  } catch (...) {
    // The grid shows and follows its rows again whatever happened.
    q.First();
    q.EnableControls();
    throw;
  }
  q.First();
  q.EnableControls();
  // An empty job would print (or preview) one blank sheet.
  if (labels.isEmpty()) {
    platform::ShowMessage(kNothingToPrint, kPromptCaption);
    return;
  }
  labelprint::TpribarcodeForm2 form(this);
  form.Fgongmi = Fgongmi;
  form.FPreview = preview;
  // Every print command prints in the chosen format, so that a label printed
  // straight away looks like its preview.
  form.Fbarformated = RadioButton3->isChecked();
  form.aabb = labels;
  QStringList names;
  for (const MarkedRecord &record : marked)
    while (names.size() < record.labelsEnd) names << record.name;
  // A label that does not read back is named by its record's template.
  form.RecordNames = names;
  if (ApplyPrintSettings(form, StartLabel2->value(), LayoutChoice2, names)) form.exec();
  // The marks go once their labels have been printed (a preview's, shown or
  // not, count as printed); labels not printed keep their records' marks.
  ClearPrintMarks(marked, form.LabelsPrinted, JobTarget(form),
                  labelprint::StockDisplayName(form.Options.stock));
  // The next job starts on a fresh sheet once this one used the sheet.
  if (form.LabelsPrinted > 0) StartLabel2->setValue(1);
  ReturnFocus();
}

void TlabedemoForm1::BitBtn15Click() {
  PrintMarkedRecords(true);
}

void TlabedemoForm1::BitBtn18Click() {
  PrintMarkedRecords(false);
}

void TlabedemoForm1::BitBtn9Click() {
  QTreeWidgetItem *node = TreeView1->currentItem();
  if (!node || NodeLevel(node) != 2) return;
  if (!BoxesInRange({StartLabel1}, QStringLiteral("请改正后再打印。"))) return;
  const int count = CountFromBox(prsuEdit11, QStringLiteral("打印数量"));
  RefreshTemplateNode(node);  // the price on the label is the one stored now
  QStringList lines = NodeTemplateLines(node);
  for (QString &line : lines) line = NoSeparator(line);
  QStringList labels;
  AddCopies(labels, labelprint::TemplateDescriptor(lines), count);
  if (labels.isEmpty()) {
    platform::ShowMessage(kNothingToPrint, kPromptCaption);
    return;
  }
  if (!ConfirmCheckDigits(TemplateWrongCheckDigits(NodeTemplateLines(node)))) return;
  labelprint::TpribarcodeForm2 form(this);
  form.Fgongmi = Fgongmi;
  form.FPreview = true;
  form.aabb = labels;
  form.FPreview = prCheckBox9->isChecked();
  form.Fbarformated = RadioButton3->isChecked();
  if (ApplyPrintSettings(form, StartLabel1->value(), LayoutChoice1,
                         QStringList(labels.size(), node->text(0)))) {
    form.exec();
    if (form.LabelsPrinted > 0) StartLabel1->setValue(1);
    // The template's labels go into the print log as its record's.
    if (form.LabelsPrinted > 0) {
      const QStringList printed = NodeTemplateLines(node);
      platform::Connection &db = dm_.BenDataBase;
      db.StartTransaction();
      try {
        store::LogPrintedRecords(
            db,
            {{NodeId(node), form.LabelsPrinted, labelprint::TemplateLineValue(printed.value(0)),
              labelprint::TemplateLineValue(printed.value(7))}},
            JobTarget(form), labelprint::StockDisplayName(form.Options.stock));
        db.Commit();
      } catch (...) {
        if (db.InTransaction()) db.Rollback();
        throw;
      }
    }
  }
  ReturnFocus();
}

// --- settings, format, help, web page, about -----------------------------------

QString TlabedemoForm1::SettingsFile() const {
  return store::SettingsFilePath(dm_.ProgramFolder());
}

void TlabedemoForm1::SettingsClick() {
  {
    TsetForm2 dialog(SettingsFile(), this);
    dialog.OnDesign = [this] { DesignLayoutClick(); };
    dialog.Catalogue = Catalogue();
    dialog.exec();
  }
  loadini();
  UpdateStartLabelRange();
}

void TlabedemoForm1::FormatChanged() {
  const QString kept = BarCode1->BarCode();
  BarCode1->SetBarCode(QString());
  {
    store::TMyIniFile ini(SettingsFile());
    ini.WriteBool(store::kSettingsSection, store::kBarFormatKey, RadioButton3->isChecked());
  }
  ApplyFormatToBarCode();
  BarCode1->SetBarCode(kept);  // drawn anew with the new text position
}

void TlabedemoForm1::ReturnFocus() {
  // The print window has gone: the keys go to this window again.
  raise();
  activateWindow();
  if (QWidget *w = focusWidget()) w->setFocus(Qt::OtherFocusReason);
}

void TlabedemoForm1::HelpClick() {
  // The help file stays beside the program, wherever the data is kept.
  const QString help = platform::ProgramFolder() + QStringLiteral("help.html");
  if (!platform::ShellOpen(help))
    platform::ShowMessage(
        QStringLiteral("这台电脑上没有可以打开网页文件（HTML）的程序。帮助文件在：\n%1\n"
                       "请用浏览器打开它。")
            .arg(QDir::toNativeSeparators(help)),
        kPromptCaption);
}

void TlabedemoForm1::WebClick() {
  platform::ShellOpen(kMakerWebAddress);
}

void TlabedemoForm1::AboutClick() {
  QDialog about(this);
  about.setWindowTitle(QStringLiteral("关于...."));
  about.setFixedSize(396, 225);
  auto *picture = new QLabel(&about);
  picture->setGeometry(12, 12, 91, 98);
  auto *name = new QLabel(QStringLiteral("Tarvel标签打印 \nV1.3"), &about);
  name->setGeometry(12, 116, 89, 65);
  name->setAlignment(Qt::AlignCenter);
  name->setWordWrap(true);
  name->setStyleSheet(QStringLiteral("color: blue;"));
  auto *contact =
      new QLabel(QStringLiteral("Tarvel科技\n电话：5550123\n网址：") + kMakerWebAddress, &about);
  contact->setGeometry(120, 78, 262, 69);
  contact->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  auto *close = new QPushButton(QStringLiteral("取消"), &about);
  close->setGeometry(396 / 2 - 40, 225 - 36, 80, 26);
  connect(close, &QPushButton::clicked, &about, &QDialog::reject);
  about.exec();
}

}  // namespace app
