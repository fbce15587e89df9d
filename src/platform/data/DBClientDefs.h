#pragma once
// The parts a client data set names (platform/data/DBClient.h): index definitions, aggregates,
// record constraints, parameters, and the types of its provider events.

#include <memory>
#include <string>

#include "platform/data/DBFields.h"
#include "platform/objects/Classes.h"
#include "platform/objects/Events.h"

namespace nephora {

class TCustomClientDataSet;
namespace internal {
struct TAggregateState;
class TAggregateObserver;
}  // namespace internal

/// A named index: the fields it orders by, separated by ";", and among them those that sort
/// descending (DescFields) and those that ignore letter case (CaseInsFields).
class TIndexDef : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TIndexDef"; }
  void Assign(const TPersistent* Source) override;

  std::string Name;
  std::string Fields;
  std::string DescFields;
  std::string CaseInsFields;
};

/// The index definitions of a client data set. A change takes effect when IndexName is set
/// again or the data set opens.
class TIndexDefs : public TCollectionOf<TIndexDef> {
 public:
  using TCollectionOf<TIndexDef>::TCollectionOf;
  std::string ClassName() const override { return "TIndexDefs"; }

  /// Position of the definition of that name (ASCII case ignored); -1 when none.
  int IndexOf(const std::string& Name) const;
  /// As IndexOf; raises EDatabaseError "Index '<name>' not found" when none.
  TIndexDef* Find(const std::string& Name) const;
};

/// A value kept over the visible records of a client data set: Expression is SUM(f),
/// COUNT(f), COUNT(*), MIN(f), MAX(f) or AVG(f) over one data field f (plain or in
/// brackets); SUM and AVG need a numeric field. It is in use while Active, with the data
/// set open and its AggregatesActive set; an expression of another form raises
/// "Unsupported aggregate expression '<text>'" when it would come into use.
class TAggregate : public TCollectionItem {
 public:
  TAggregate();
  ~TAggregate() override;

  std::string ClassName() const override { return "TAggregate"; }
  void Assign(const TPersistent* Source) override;

  std::string AggregateName;
  const std::string& Expression() const noexcept { return FExpression; }
  /// In use, the new expression is checked first; one that cannot be used raises and
  /// changes nothing.
  void SetExpression(const std::string& Value);
  bool Active() const noexcept { return FActive; }
  /// Coming into use, raises (and stays inactive) when the expression cannot be used.
  void SetActive(bool Value);
  bool InUse() const noexcept { return FState != nullptr; }

  /// The value over the visible records: COUNT an integer (0 over none); SUM an integer
  /// over integer fields (a float when it leaves the 64-bit range), else a float; AVG a
  /// float; MIN and MAX of the field's kind. Null over no value, and while not in use.
  TFieldValue Value() const;

 private:
  friend class TCustomClientDataSet;
  friend class internal::TAggregateObserver;
  TCustomClientDataSet* DataSet() const;

  std::string FExpression;
  bool FActive = false;
  std::unique_ptr<internal::TAggregateState> FState;  // while in use
};

class TAggregates : public TCollectionOf<TAggregate> {
 public:
  using TCollectionOf<TAggregate>::TCollectionOf;
  std::string ClassName() const override { return "TAggregates"; }

  /// The aggregate of that AggregateName (ASCII case ignored); nullptr when none.
  TAggregate* Find(const std::string& Name) const;
};

/// A record constraint: CustomConstraint holds comparisons "f = v", "f <> v", "f < v",
/// "f > v" and "f IS NOT NULL" joined with "and" (v a quoted text or a number); a record
/// that violates it is refused with ErrorMessage. A comparison with a null holds.
class TCheckConstraint : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TCheckConstraint"; }
  void Assign(const TPersistent* Source) override;

  std::string CustomConstraint;
  std::string ErrorMessage;
};

class TCheckConstraints : public TCollectionOf<TCheckConstraint> {
 public:
  using TCollectionOf<TCheckConstraint>::TCollectionOf;
  std::string ClassName() const override { return "TCheckConstraints"; }
};

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

/// A parameter of a provider's command: kept and streamed, never sent (there is no provider).
class TParam : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TParam"; }
  void Assign(const TPersistent* Source) override;

  std::string Name;
  TParamType ParamType = ptUnknown;
  std::string Value;
};

class TParams : public TCollectionOf<TParam> {
 public:
  using TCollectionOf<TParam>::TCollectionOf;
  std::string ClassName() const override { return "TParams"; }

  /// The parameter of that name (ASCII case ignored); nullptr when none.
  TParam* FindParam(const std::string& Name) const;
  /// As FindParam; raises EDatabaseError "Parameter '<name>' not found" when none.
  TParam* ParamByName(const std::string& Name) const;
};

/// The provider's report of a change it could not apply.
class EReconcileError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

using TReconcileErrorEvent =
    TEvent<TCustomClientDataSet*, EReconcileError&, TUpdateKind, TReconcileAction&>;
/// Sender and the data the caller passes along with a provider call.
using TRemoteEvent = TEvent<TObject*, TFieldValue&>;

}  // namespace nephora
