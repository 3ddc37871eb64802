import { PlaceholderScreen } from './PlaceholderScreen';
import { RequireSession } from './RequireSession';

/** A call invitation: only for a signed-in user, who comes back here after signing in. */
export function CallJoinScreen() {
  return (
    <RequireSession>
      <PlaceholderScreen title="screens.call_join" />
    </RequireSession>
  );
}
