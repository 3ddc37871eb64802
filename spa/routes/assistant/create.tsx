import { AssistantFormScreen } from '@/screens/assistants/AssistantFormScreen';
import { RequireSession } from '@/screens/RequireSession';

export default function AssistantCreateRoute() {
  return (
    <RequireSession>
      <AssistantFormScreen />
    </RequireSession>
  );
}
