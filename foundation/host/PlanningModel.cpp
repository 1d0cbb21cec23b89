/*
 * Reaches the host's planning factories in steps: main object, model service, model object,
 * factory. Each intermediate reference is released once the next is obtained, and a null at any
 * step ends the chain with null.
 */
#include "foundation/host/PlanningModel.h"

#include "foundation/host/HostObjects.h"
#include "foundation/host/ModuleState.h"

namespace qz {

IHostModelService* GetMainModel(CXError* error) {
  // One atomic read into a local, so the test and the call use the same pointer.
  IHostMainObject* main = Module().pHostMainObject;
  if (!main) return nullptr;
  return static_cast<IHostModelService*>(
      main->GetService(kModelServiceKind, kModelServiceNumber, kModelServiceName, error));
}

void* GetMainModelObject(CXError* error) {
  IHostModelService* model = GetMainModel(error);
  if (!model) return nullptr;
  void* object = nullptr;
  try {
    object = model->GetObject();
  } catch (...) {
    // The service reference is given back before the exception travels on.
    model->Release();
    throw;
  }
  model->Release();
  return object;
}

void* GetMainModelItem(CXError* error) {
  IHostModelService* model = GetMainModel(error);
  if (!model) return nullptr;
  void* item = model->GetItem();
  model->Release();
  return item;
}

IPlanningFactory* AcquirePlanningFactory(bool scheduler, CXError* error) {
  auto* object = static_cast<IModelObject*>(GetMainModelObject(error));
  if (!object) return nullptr;
  IPlanningFactory* factory = nullptr;
  try {
    factory = scheduler ? object->GetSchedulerFactory(error) : object->GetOrganizerFactory(error);
  } catch (...) {
    object->Release();  // a host that ran out of memory keeps nothing of ours
    throw;
  }
  // The factory carries its own reference, so it outlives the model object.
  object->Release();
  return factory;
}

}  // namespace qz
