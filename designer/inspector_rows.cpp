// Inspector rows through the registered property editors and component editors.
#include "inspector_rows.h"

#include <vcl/Component.h>
#include <vcl/ComponentEditors.h>
#include <vcl/DesignIntf.h>
#include <vcl/SysUtils.h>
#include <vcl/TypInfo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace designer {
namespace {

// Ordinal properties whose writes never show: a format value that only the sound sets
// reads the same after any write. Found once per class on a scratch instance, so the
// form's own components are never written to.
const std::set<std::string, std::less<>>& properties_that_ignore_writes(TClass c) {
  static std::map<TClass, std::set<std::string, std::less<>>> known;
  // The entry goes in before the probing, so a class that cannot be created keeps its empty set
  // and is not tried again. References into a std::map survive later insertions, so the returned
  // set stays valid as other classes are added.
  auto [it, added] = known.try_emplace(c);
  if (!added || !c->Create)
    return it->second;
  std::unique_ptr<TComponent> scratch;
  try {
    scratch.reset(c->Create(nullptr));
  } catch (...) {
    return it->second; // a class that cannot be made shows its editors' attributes only
  }
  for (const auto* p : GetPropList(*scratch)) {
    // The probe needs both a getter and a setter, and covers integers and enumerations only; for
    // other kinds the editor's own attributes decide.
    if (!p->PropType || !p->GetOrd || !p->SetOrd ||
        (p->PropType->Kind != TTypeKind::tkInteger && p->PropType->Kind != TTypeKind::tkEnumeration))
      continue;
    try {
      const auto before = p->GetOrd(*scratch);
      // The probe must differ from the current value, or an ignored write would look like an
      // accepted one. A property reading 16 is written 0; if it still reads 16, its name is
      // recorded.
      const std::int64_t probe = before == 0 ? 1 : 0;
      p->SetOrd(*scratch, probe);
      if (p->GetOrd(*scratch) != probe)
        it->second.emplace(p->Name);
    } catch (...) {
      // A property that refuses the probe is left to its editor.
    }
  }
  return it->second;
}

// One component that ignores the write is enough to make the row read-only for the whole
// selection.
bool ignores_writes(const std::vector<TComponent*>& selection, std::string_view prop) {
  return std::any_of(selection.begin(), selection.end(), [&](TComponent* c) {
    return properties_that_ignore_writes(c->ClassType()).contains(prop);
  });
}

using facts = std::vector<std::pair<std::string, std::string>>;

facts information_of(TComponent& c, IDesigner* designer) {
  facts out;
  GetComponentEditor(c, designer)->GetInformation(
      [&](const std::string& name, const std::string& value) { out.emplace_back(name, value); });
  return out;
}

} // namespace

std::vector<inspector_row> information_rows(const std::vector<TComponent*>& selection, IDesigner* designer) {
  std::vector<inspector_row> rows;
  if (selection.empty())
    return rows;
  std::vector<facts> each;
  for (auto* c : selection)
    each.push_back(information_of(*c, designer));
  // The first component's facts give the candidates and their order; a fact it lacks cannot be
  // shared by all. With Duration "1 s" on one and "2 s" on another, one Duration row results, with
  // all_equal false and no value. The search goes on after a difference, because a later component
  // may lack the fact and so drop the row.
  for (const auto& [name, value] : each.front()) {
    inspector_row row;
    row.name = name;
    row.value = value;
    row.type = inspector_row::kind::information;
    row.read_only = true;
    bool everywhere = true;
    for (std::size_t i = 1; i < each.size() && everywhere; ++i) {
      auto it = std::find_if(each[i].begin(), each[i].end(), [&](const auto& f) { return f.first == row.name; });
      if (it == each[i].end())
        everywhere = false;
      else if (it->second != value)
        row.all_equal = false;
    }
    if (!everywhere)
      continue;
    if (!row.all_equal)
      row.value.clear();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<inspector_row> inspector_rows(const std::vector<TComponent*>& selection, IDesigner* designer) {
  std::vector<inspector_row> rows;
  std::vector<TPersistent*> persistent(selection.begin(), selection.end());
  for (const auto& editor : GetComponentProperties(persistent, designer)) {
    inspector_row row;
    row.name = editor->GetName();
    row.all_equal = editor->AllEqual();
    if (row.all_equal)
      row.value = editor->GetValue();
    const auto attributes = editor->GetAttributes();
    row.has_dialog = attributes.Contains(paDialog);
    row.read_only = attributes.Contains(paReadOnly) || ignores_writes(selection, row.name);
    // A negative limit becomes 0, which the row defines as no limit.
    row.edit_limit = std::max(editor->GetEditLimit(), 0);
    if (attributes.Contains(paValueList))
      editor->GetValues([&](const std::string& v) { row.choices.push_back(v); });
    // Boolean is tested before the value list, so a Boolean whose editor also lists values becomes
    // a checkbox and still keeps its choices.
    if (editor->GetPropType() == &TypeInfoBoolean)
      row.type = inspector_row::kind::boolean;
    else if (attributes.Contains(paValueList))
      row.type = inspector_row::kind::choice;
    rows.push_back(std::move(row));
  }
  for (auto& row : information_rows(selection, designer))
    rows.push_back(std::move(row));
  return rows;
}

} // namespace designer
