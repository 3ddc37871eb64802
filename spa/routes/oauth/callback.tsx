import { OAuthCallbackScreen } from '@/screens/auth/OAuthCallbackScreen';

export default OAuthCallbackScreen;
