// Snapshots through the form writer and reader, so what comes back is what a save and
// an open would give.
#include "form_snapshot.h"

#include <vcl/Component.h>
#include <vcl/Exceptions.h>
#include <vcl/Streams.h>
#include <vcl/Writer.h>

#include <vector>

namespace designer {
namespace {

// The handler answers true to each refused value, which lets the read go on to the rest of the
// component instead of ending at the first refusal.
std::unique_ptr<TComponent> read_snapshot(const std::string& bytes) {
  TCustomMemoryStream in({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()});
  return std::unique_ptr<TComponent>(in.ReadComponent(nullptr, [](TComponent&, const Exception&) { return true; }));
}

} // namespace

snapshot take_snapshot(TComponent& component) {
  TMemoryStream out;
  out.WriteComponent(&component);
  const auto data = out.Bytes();
  return std::make_shared<const std::string>(reinterpret_cast<const char*>(data.data()), data.size());
}

TComponent& restore_snapshot(TComponent& owner, int index, const std::string& bytes) {
  auto component = read_snapshot(bytes);
  // Inserted while the unique_ptr still holds it, so an exception here frees the component;
  // release comes only once the owner has it.
  owner.InsertComponent(*component);
  auto& placed = *component.release();
  move_to_index(placed, index);
  return placed;
}

snapshot take_form_properties(TComponent& form) {
  TMemoryStream out;
  {
    // Header, properties and an empty component list form a complete component record, so
    // read_snapshot takes these bytes just as it takes those of take_snapshot. The writer buffers,
    // hence the flush before out.Bytes() is read.
    TWriter writer(out);
    writer.WriteSignature();
    writer.WriteComponentHeader(0, 0, form.ClassName(), form.Name());
    writer.WriteProperties(form);
    writer.WriteListEnd(); // no components
    writer.FlushBuffer();
  }
  const auto data = out.Bytes();
  return std::make_shared<const std::string>(reinterpret_cast<const char*>(data.data()), data.size());
}

std::unique_ptr<TComponent> restore_form_properties(TComponent& old_form, const std::string& bytes) {
  auto form = read_snapshot(bytes);
  form->SetDesigning(true);
  // Index 0 each time: inserting a component into the new form takes it out of old_form, so the
  // next one moves to the front and the order is kept.
  while (old_form.ComponentCount() > 0)
    form->InsertComponent(*old_form.Components(0));
  return form;
}

int index_in_owner(const TComponent& component) noexcept {
  const auto* owner = component.Owner();
  if (!owner)
    return -1;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (owner->Components(i) == &component)
      return i;
  return -1;
}

void move_to_index(TComponent& component, int index) {
  auto* owner = component.Owner();
  if (!owner)
    return;
  // The owner only appends: take out everything from index on, then put it back in order.
  std::vector<TComponent*> after;
  // With A B C D and D to go to 1, after holds B and C. Both are taken out, D is removed and
  // appended behind A, then B and C follow: A D B C.
  for (int i = index; i < owner->ComponentCount(); ++i)
    if (owner->Components(i) != &component)
      after.push_back(owner->Components(i));
  for (auto* c : after)
    owner->RemoveComponent(*c);
  owner->RemoveComponent(component);
  owner->InsertComponent(component);
  for (auto* c : after)
    owner->InsertComponent(*c);
}

} // namespace designer
