/*
 * Copies index, constraint and parameter items from one to another, and finds index definitions
 * and parameters by name with case ignored. Each Assign copies the fields only when the source is
 * of its own class; any other source goes to TCollectionItem::Assign. The lookups walk the
 * collection in order and return the first match, so of two names that differ only in case, the
 * earlier one wins.
 */
#include "platform/data/DBClientDefs.h"

#include "platform/objects/SysUtils.h"

namespace nephora {

void TIndexDef::Assign(const TPersistent* Source) {
  if (const auto* other = dynamic_cast<const TIndexDef*>(Source)) {
    Name = other->Name;
    Fields = other->Fields;
    DescFields = other->DescFields;
    CaseInsFields = other->CaseInsFields;
    return;
  }
  TCollectionItem::Assign(Source);
}

int TIndexDefs::IndexOf(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Items(i)->Name, Name)) return i;
  return -1;
}

TIndexDef* TIndexDefs::Find(const std::string& Name) const {
  const int i = IndexOf(Name);
  // DatabaseError is given the collection's owner only when it is a component; otherwise the
  // dynamic_cast gives nullptr.
  if (i < 0)
    DatabaseError("Index '" + Name + "' not found", dynamic_cast<const TComponent*>(Owner()));
  return Items(i);
}

void TCheckConstraint::Assign(const TPersistent* Source) {
  if (const auto* other = dynamic_cast<const TCheckConstraint*>(Source)) {
    CustomConstraint = other->CustomConstraint;
    ErrorMessage = other->ErrorMessage;
    return;
  }
  TCollectionItem::Assign(Source);
}

void TParam::Assign(const TPersistent* Source) {
  if (const auto* other = dynamic_cast<const TParam*>(Source)) {
    Name = other->Name;
    ParamType = other->ParamType;
    Value = other->Value;
    return;
  }
  TCollectionItem::Assign(Source);
}

TParam* TParams::FindParam(const std::string& Name) const {
  for (TParam* param : *this)
    if (SameText(param->Name, Name)) return param;
  return nullptr;
}

TParam* TParams::ParamByName(const std::string& Name) const {
  TParam* param = FindParam(Name);
  if (param == nullptr)
    DatabaseError("Parameter '" + Name + "' not found", dynamic_cast<const TComponent*>(Owner()));
  return param;
}

}  // namespace nephora
