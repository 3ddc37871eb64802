import { GroupFormScreen } from '@/screens/assistants/GroupFormScreen';
import { RequireSession } from '@/screens/RequireSession';

export default function AssistantFolderCreateRoute() {
  return (
    <RequireSession>
      <GroupFormScreen />
    </RequireSession>
  );
}
