// The one place where a field's kind chooses its controller.
#include "platform/window/field_controller.h"

#include "platform/values/overloaded.h"

namespace tk {

// Each kind has its own lambda and there is no catch-all, so a kind added to the variant without
// one stops the build here. Display fields arrive as entry declarations with their flag set.
std::unique_ptr<FieldController> makeFieldController(const FieldDeclaration& field) {
  return std::visit(Overloaded{
                        [](const EntryFieldDeclaration& entry) { return makeEntryField(entry); },
                        [](const ButtonDeclaration& button) { return makeButtonField(button); },
                        [](const RadioGroupDeclaration& radio) { return makeRadioGroupField(radio); },
                        [](const ListDeclaration& list) { return makeListField(list); },
                    },
                    field.declaration);
}

}  // namespace tk
