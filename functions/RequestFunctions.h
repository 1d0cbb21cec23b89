#pragma once
// The functions of what the web server knows about the request and the client: the
// client's address, the request's information record, the server variables (HTTP
// headers, the client certificate), the scheduled tasks the server keeps, and the
// entries of a site-map path. Server variables are the current request's own (see
// engine/ServerVariables.h); every function answers its neutral result outside a request.
#include <cstdint>

#include "functions/BuiltStub.h"

namespace qz {

QZ_STUB_WORK(ClientAddress0)
QZ_STUB_WORK(ClientAddress1)
QZ_STUB_WORK(ClientCertificate2)
QZ_STUB_WORK(ClientCertificate1)
QZ_STUB_WORK(HttpVariableByName)
QZ_STUB_WORK(HttpVariableAt)
QZ_STUB_WORK(InfoRecordIsOne)
QZ_STUB_WORK(InfoRecordWord1)
QZ_STUB_WORK(InfoRecordWord2)
QZ_STUB_WORK(InfoRecordWord3)
QZ_STUB_WORK(InfoRecordValue1)
QZ_STUB_WORK(InfoRecordValue0)
// Functions 329 and 330 (one stub): add or change a task.
QZ_STUB_WORK(AddOrModifyTask)
// Functions 331 and 332 (the same stubs): commit or remove a task, designated by its
// value, a procedure or a name.
QZ_STUB_WORK(CommitOrRemoveTaskValue)
QZ_STUB_WORK(CommitOrRemoveTaskProcedure)
QZ_STUB_WORK(CommitOrRemoveTaskName)
QZ_STUB_WORK(ListTasksFunction)
QZ_STUB_WORK(FindTaskByProcedure)
QZ_STUB_WORK(FindTaskByName)
QZ_STUB_WORK(AppendPathEntry3)
QZ_STUB_WORK(AppendPathEntry4)
QZ_STUB_WORK(InsertPathEntry4)
QZ_STUB_WORK(InsertPathEntry5)
QZ_STUB_WORK(ModifyPathEntry4)
QZ_STUB_WORK(ModifyPathEntry5)
QZ_STUB_WORK(RemovePathEntry)
QZ_STUB_WORK(RemoveAllPathEntries)

inline constexpr CBuiltStub kRequestStubs[] = {
    {118, 1, &ClientAddress0},
    {118, 2, &ClientAddress1},
    {168, 1, &AppendPathEntry3},
    {168, 2, &AppendPathEntry4},
    {169, 1, &InsertPathEntry4},
    {169, 2, &InsertPathEntry5},
    {170, 1, &ModifyPathEntry4},
    {170, 2, &ModifyPathEntry5},
    {171, 1, &RemovePathEntry},
    {172, 1, &RemoveAllPathEntries},
    {230, 1, &ClientCertificate2},
    {230, 2, &ClientCertificate1},
    {242, 1, &InfoRecordWord2},
    {243, 1, &InfoRecordWord3},
    {244, 1, &InfoRecordValue1},
    {244, 2, &InfoRecordValue0},
    {320, 1, &HttpVariableByName},
    {320, 2, &HttpVariableAt},
    {325, 1, &InfoRecordIsOne},
    {326, 1, &InfoRecordWord1},
    {329, 1, &AddOrModifyTask},
    {331, 1, &CommitOrRemoveTaskValue},
    {331, 2, &CommitOrRemoveTaskProcedure},
    {331, 3, &CommitOrRemoveTaskName},
    {333, 1, &ListTasksFunction},
    {334, 1, &FindTaskByProcedure},
    {334, 2, &FindTaskByName},
};

}  // namespace qz
